// The one place where stb's header-only libraries are compiled.
#include <cstring>  // stb_dxt uses memcpy without including it
#define STB_DXT_IMPLEMENTATION
#include <stb_dxt.h>
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
