// JUCE's JPEG and PNG formats, compiled apart from juce_graphics (our JUCE
// patch 0030) for the programs that read or write such images: the tests
// and benchmarks, which save and compare pictures.
#include <juce_graphics/juce_graphics.h>

#include <juce_graphics/image_formats/juce_JPEGLoader.cpp>
#include <juce_graphics/image_formats/juce_PNGLoader.cpp>
