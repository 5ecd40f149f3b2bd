# Runs lv2_validate over the bundle's Turtle files. One finding is known and
# kept: the Rate parameter's lv2:enumeration port property. LV2's schema gives
# lv2:portProperty the domain lv2:Port, but hosts read it on parameters too
# (JUCE's LV2 hosting shows Rate as its eight choices only because of it), and
# LV2 has no other way to say that a parameter's scale points are all its
# values. Any other finding fails.
foreach (ttl manifest dsp ui)
    if (NOT EXISTS "${BUNDLE}/${ttl}.ttl")
        message (FATAL_ERROR "${BUNDLE} has no ${ttl}.ttl")
    endif()
endforeach()

execute_process (COMMAND "${LV2_VALIDATE}" manifest.ttl dsp.ttl ui.ttl
    WORKING_DIRECTORY "${BUNDLE}"
    OUTPUT_VARIABLE out ERROR_VARIABLE err)
set (report "${out}${err}")

string (REGEX MATCH "Found ([0-9]+) errors among [0-9]+ files" summary "${report}")

if (NOT summary)
    message (FATAL_ERROR "lv2_validate printed no summary:\n${report}")
endif()

set (found ${CMAKE_MATCH_1})
string (REGEX MATCHALL "error: [^\n]*\n[^\n]*\n[^\n]*\n[^\n]*" findings "${report}")
set (known "error: Subject not in domain <http://lv2plug.in/ns/lv2core#Port>\n *[^\n]*/plugins/brumo:rate\n *http://lv2plug.in/ns/lv2core#portProperty\n *http://lv2plug.in/ns/lv2core#enumeration")
set (unknown 0)

foreach (finding IN LISTS findings)
    if (finding MATCHES "${known}")
        message (STATUS "known: ${finding}")
    else()
        message (STATUS "NEW: ${finding}")
        math (EXPR unknown "${unknown} + 1")
    endif()
endforeach()

list (LENGTH findings listed)

if (NOT listed EQUAL found OR unknown GREATER 0)
    message (FATAL_ERROR "lv2_validate: ${summary}, ${unknown} of them not known:\n${report}")
endif()

message (STATUS "lv2_validate: ${summary}, all known")
