# Checks that MODULE exports the Linux VST3 entry points.
find_program (NM nm REQUIRED)
execute_process (COMMAND "${NM}" -D --defined-only "${MODULE}"
    OUTPUT_VARIABLE symbols RESULT_VARIABLE result)

if (NOT result EQUAL 0)
    message (FATAL_ERROR "nm failed on ${MODULE}")
endif()

foreach (symbol GetPluginFactory ModuleEntry ModuleExit)
    if (NOT symbols MATCHES " T ${symbol}\n")
        message (FATAL_ERROR "${MODULE} does not export ${symbol}")
    endif()
    message (STATUS "exports ${symbol}")
endforeach()
