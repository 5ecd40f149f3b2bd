# Runs lv2_validate over the bundle's Turtle files: any finding fails.
foreach (ttl manifest dsp ui presets)
    if (NOT EXISTS "${BUNDLE}/${ttl}.ttl")
        message (FATAL_ERROR "${BUNDLE} has no ${ttl}.ttl")
    endif()
endforeach()

execute_process (COMMAND "${LV2_VALIDATE}" manifest.ttl dsp.ttl ui.ttl presets.ttl
    WORKING_DIRECTORY "${BUNDLE}"
    OUTPUT_VARIABLE out ERROR_VARIABLE err)
set (report "${out}${err}")

string (REGEX MATCH "Found ([0-9]+) errors among [0-9]+ files" summary "${report}")

if (NOT summary)
    message (FATAL_ERROR "lv2_validate printed no summary:\n${report}")
endif()

if (NOT CMAKE_MATCH_1 EQUAL 0)
    message (FATAL_ERROR "lv2_validate: ${summary}:\n${report}")
endif()

message (STATUS "lv2_validate: ${summary}")
