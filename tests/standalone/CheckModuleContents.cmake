# The Standalone app holds JUCE's audio devices and device selector; the VST3
# and LV2 modules, linked from the same shared code, must not.
find_program (NM nm REQUIRED)

foreach (class AudioDeviceManager AudioDeviceSelectorComponent)
    foreach (binary APP_FILE VST3_FILE LV2_FILE)
        execute_process (COMMAND "${NM}" -C "${${binary}}"
            OUTPUT_VARIABLE symbols RESULT_VARIABLE result)

        if (NOT result EQUAL 0)
            message (FATAL_ERROR "nm failed on ${${binary}}")
        endif()

        string (FIND "${symbols}" "juce::${class}::" at)

        if (binary MATCHES "^APP" AND at EQUAL -1)
            message (FATAL_ERROR "the app has no juce::${class}: the check looks for the wrong names")
        elseif (NOT binary MATCHES "^APP" AND NOT at EQUAL -1)
            message (FATAL_ERROR "${${binary}} carries juce::${class}")
        endif()
    endforeach()

    message (STATUS "juce::${class}: in the app only")
endforeach()
