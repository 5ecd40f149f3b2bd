# Compiles FastMathProbe.cpp with each set of flags and checks that the
# floating-point guard refuses exactly the fast-math ones, with its message.
# Expects COMPILER, SOURCE and INCLUDE_DIR.
set (cases
    "accept|-O2"
    "refuse|-O2 -ffast-math"
    "refuse|-Ofast"
    "refuse|-O2 -ffinite-math-only")

foreach (case IN LISTS cases)
    string (REPLACE "|" ";" parts "${case}")
    list (GET parts 0 expected)
    list (GET parts 1 flags)
    separate_arguments (flagList UNIX_COMMAND "${flags}")

    execute_process (
        COMMAND "${COMPILER}" -std=c++17 ${flagList} -fsyntax-only -I "${INCLUDE_DIR}" "${SOURCE}"
        RESULT_VARIABLE result
        ERROR_VARIABLE errors
        OUTPUT_QUIET)

    if (expected STREQUAL "accept" AND NOT result EQUAL 0)
        message (FATAL_ERROR "'${flags}' was refused:\n${errors}")
    endif()

    if (expected STREQUAL "refuse")
        if (result EQUAL 0)
            message (FATAL_ERROR "'${flags}' compiled: the guard let a fast-math build through")
        endif()
        if (NOT errors MATCHES "needs IEEE floating point")
            message (FATAL_ERROR "'${flags}' failed for another reason:\n${errors}")
        endif()
    endif()

    message (STATUS "${expected}: ${flags}")
endforeach()
