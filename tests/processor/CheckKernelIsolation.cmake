# Checks that the object file built for AVX2 defines no symbol outside its
# own namespace. An inline function of a shared header, left out of line
# there, would be a weak symbol that the linker may pick for every caller, and
# callers on a CPU without AVX2 would then crash. Expects NM, OBJECTS (the
# library's object files, separated by |), OBJECT_NAME and NAMESPACE.
string (REPLACE "|" ";" objects "${OBJECTS}")
set (object "")

foreach (candidate IN LISTS objects)
    get_filename_component (name "${candidate}" NAME)
    if (name MATCHES "^${OBJECT_NAME}\\.")
        set (object "${candidate}")
    endif()
endforeach()

if (object STREQUAL "")
    message (FATAL_ERROR "no object file named ${OBJECT_NAME} among: ${OBJECTS}")
endif()

execute_process (
    COMMAND "${NM}" -C --defined-only --extern-only "${object}"
    OUTPUT_VARIABLE symbols
    RESULT_VARIABLE result)

if (NOT result EQUAL 0)
    message (FATAL_ERROR "${NM} failed on ${object}")
endif()

string (REPLACE "\n" ";" lines "${symbols}")
set (own 0)

foreach (line IN LISTS lines)
    if (line STREQUAL "")
        continue()
    endif()

    string (REGEX REPLACE "^[0-9a-fA-F]* *[A-Za-z] " "" symbol "${line}")

    if (symbol MATCHES "^${NAMESPACE}::")
        math (EXPR own "${own} + 1")
    else()
        message (FATAL_ERROR "${object} defines a symbol outside ${NAMESPACE}: ${line}")
    endif()
endforeach()

if (own EQUAL 0)
    message (FATAL_ERROR "${object} defines nothing in ${NAMESPACE}: is it the kernel?")
endif()

message (STATUS "${own} symbol(s), all in ${NAMESPACE}")
