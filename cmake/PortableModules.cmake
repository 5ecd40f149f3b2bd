# Modules that load on any recent Linux distribution: at run time they need
# only the C library family, FreeType and Fontconfig (and the Standalone also
# ALSA); JUCE opens the X11 libraries itself with dlopen.
#
# Debian's JUCE calls the system libjpeg and libpng, whose file names differ
# between distributions (libjpeg.so.62 against libjpeg.so.8) and whose static
# archives cannot go into a module. Brumo decodes no such image, so the
# shared code leaves the two formats out (our JUCE patch 0030), the modules
# link formats that decline every image, and the tests and benchmarks, which
# save and compare pictures, link JUCE's own.
#
# zlib is used (JUCE's Unicode tables are compressed), the C++ runtime too:
# both go into the modules statically, their symbols made local, so that a
# host with its own copies neither sees ours nor lends us its own. Local
# symbols are also what lets Debian's libz.a, built without -fPIC, be linked
# into a shared object: its only absolute references are to itself.

set (brumoCodecsDir "${CMAKE_CURRENT_LIST_DIR}/../source/codecs")

find_library (BRUMO_STATIC_ZLIB NAMES libz.a)

if (NOT BRUMO_STATIC_ZLIB)
    message (FATAL_ERROR "Portable modules need zlib's static archive libz.a (package zlib1g-dev), "
                         "or configure with -DBRUMO_PORTABLE_MODULES=OFF")
endif()

target_compile_definitions (Brumo PUBLIC JUCE_LINK_IMAGE_CODECS_SEPARATELY=1)

add_library (BrumoSystemImageCodecs OBJECT "${brumoCodecsDir}/SystemImageCodecs.cpp")
target_include_directories (BrumoSystemImageCodecs PRIVATE $<TARGET_PROPERTY:Brumo,INCLUDE_DIRECTORIES>)
target_compile_definitions (BrumoSystemImageCodecs PRIVATE $<TARGET_PROPERTY:Brumo,COMPILE_DEFINITIONS>)
target_link_libraries (BrumoSystemImageCodecs PUBLIC juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
# Position-independent, as the benchmarks' module of the processor links it too.
set_target_properties (BrumoSystemImageCodecs PROPERTIES POSITION_INDEPENDENT_CODE ON)

# Links each of the given targets with the declining formats, the static C++
# runtime and zlib. --as-needed drops the shared image libraries that JUCE's
# CMake still puts on every link line, as nothing in the module calls them;
# the archive given before JUCE's bare "z" satisfies zlib first.
function (brumo_link_portably)
    set (staticArchives libstdc++.a libgcc.a libgcc_eh.a libz.a)
    list (JOIN staticArchives ":" excluded)

    foreach (target IN LISTS ARGN)
        target_sources (${target} PRIVATE "${brumoCodecsDir}/NoImageCodecs.cpp")
        target_link_libraries (${target} PRIVATE "${BRUMO_STATIC_ZLIB}")
        target_link_options (${target} PRIVATE
            -static-libstdc++ -static-libgcc "LINKER:--as-needed" "LINKER:--exclude-libs,${excluded}")
    endforeach()
endfunction()
