# The Standalone app holds JUCE's audio devices and device selector, and the
# file player of its window; the VST3 and LV2 modules, linked from the same
# shared code, must not.
find_program (NM nm REQUIRED)

foreach (class juce::AudioDeviceManager juce::AudioDeviceSelectorComponent FileStream PlayerStrip BrumoStandaloneWindow)
    foreach (binary APP_FILE VST3_FILE LV2_FILE)
        execute_process (COMMAND "${NM}" -C "${${binary}}"
            OUTPUT_VARIABLE symbols RESULT_VARIABLE result)

        if (NOT result EQUAL 0)
            message (FATAL_ERROR "nm failed on ${${binary}}")
        endif()

        # The whole qualified name: another namespace's FileStream is not ours.
        string (REGEX MATCH "[ \n]${class}::" found "${symbols}")

        if (binary MATCHES "^APP" AND NOT found)
            message (FATAL_ERROR "the app has no ${class}: the check looks for the wrong names")
        elseif (NOT binary MATCHES "^APP" AND found)
            message (FATAL_ERROR "${${binary}} carries ${class}")
        endif()
    endforeach()

    message (STATUS "${class}: in the app only")
endforeach()
