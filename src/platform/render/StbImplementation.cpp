// The stb_image and stb_image_write functions themselves, for builds that have the headers but
// no libstb to link (the Windows cross-build).
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image.h>
#include <stb_image_write.h>
