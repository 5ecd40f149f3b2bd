// The plug-in modules and the app decode and write no JPEG or PNG image, so
// they link these formats, which decline every image, instead of JUCE's,
// which would make them need libjpeg and libpng under whatever names the
// build machine gives them. The shared code is compiled with
// JUCE_LINK_IMAGE_CODECS_SEPARATELY (our JUCE patch 0030).
#include <juce_graphics/juce_graphics.h>

#if ! JUCE_LINK_IMAGE_CODECS_SEPARATELY
#error "NoImageCodecs.cpp belongs only to builds with JUCE_LINK_IMAGE_CODECS_SEPARATELY"
#endif

namespace juce
{
PNGImageFormat::PNGImageFormat() = default;
PNGImageFormat::~PNGImageFormat() = default;
String PNGImageFormat::getFormatName() { return "PNG"; }
bool PNGImageFormat::usesFileExtension (const File& f) { return f.hasFileExtension ("png"); }
bool PNGImageFormat::canUnderstand (InputStream&) { return false; }
Image PNGImageFormat::decodeImage (InputStream&) { return {}; }
bool PNGImageFormat::writeImageToStream (const Image&, OutputStream&) { return false; }

JPEGImageFormat::JPEGImageFormat()
    : quality (-1.0f)
{
}
JPEGImageFormat::~JPEGImageFormat() = default;
void JPEGImageFormat::setQuality (float newQuality) { quality = newQuality; }
String JPEGImageFormat::getFormatName() { return "JPEG"; }
bool JPEGImageFormat::usesFileExtension (const File& f) { return f.hasFileExtension ("jpeg;jpg"); }
bool JPEGImageFormat::canUnderstand (InputStream&) { return false; }
Image JPEGImageFormat::decodeImage (InputStream&) { return {}; }
bool JPEGImageFormat::writeImageToStream (const Image&, OutputStream&) { return false; }
} // namespace juce
