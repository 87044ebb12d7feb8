/*
 * Reads and writes RGBA images with float channels as PNG or OpenEXR, chosen by the file name's
 * extension in any letter case. PNG reading checks the signature, and it refuses a header that
 * claims more pixels than the file's size could hold. It then expands every PNG to 8 or 16 bits of
 * RGBA and scales the samples to 0 to 1. EXR is read a strip at a time. Writing clamps and rounds
 * for PNG or writes floats for EXR, into the temporary path that replaceFile supplies. Every
 * failure comes back as text in error.
 */
#include "ImageFile.h"

#include <png.h>

#include <ImfChannelList.h>
#include <ImfFrameBuffer.h>
#include <ImfHeader.h>
#include <ImfInputFile.h>
#include <ImfOutputFile.h>

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>

#include "ReplaceFile.h"

namespace tsyhost {

namespace {

struct FileCloser {
  void operator()(FILE* f) const {
    if (f) std::fclose(f);
  }
};
// Closes the file when it goes out of scope. writeImage releases it first to check fclose itself.
typedef std::unique_ptr<FILE, FileCloser> File;

// libpng gets the caller's error string as its error pointer. The message goes there before the
// long jump back to the setjmp.
void pngError(png_structp png, png_const_charp message) {
  auto* error = static_cast<std::string*>(png_get_error_ptr(png));
  if (error) *error = message;
  png_longjmp(png, 1);
}
// Warnings are dropped; only errors stop a read or write.
void pngWarning(png_structp, png_const_charp) {}

// Deflate, which holds a PNG's pixels, packs at most 1032 bytes into one (a run of 258 in two bits).
constexpr double kDeflateMostPerByte = 1032.0;

// libpng reports errors by long jump; nothing with a destructor may live between setjmp and the calls.
bool readPng(FILE* f, uint64_t fileSize, Image& image, std::string& error) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, pngError, pngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    error = "out of memory";
    return false;
  }
  // Heap-allocated through plain pointers, so nothing with a destructor is skipped by a long jump.
  // Both are deleted after the setjmp block on either path.
  std::vector<png_bytep>* rows = new std::vector<png_bytep>();
  std::vector<unsigned char>* pixels = new std::vector<unsigned char>();
  // volatile so the value set before a long jump is still reliable afterwards.
  volatile bool ok = false;
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, f);
    png_read_info(png, info);
    // The header alone decides how much memory the pixels take, so a small file claiming a huge picture is
    // refused before any of it is allocated: its data could not fill the rows.
    const png_uint_32 claimedW = png_get_image_width(png, info), claimedH = png_get_image_height(png, info);
    // Uses the row size before any transform. A 1000-byte file allows at most 1,032,000 bytes of
    // rows, so an 8-bit RGBA header of 1000x1000 (4,000,000 bytes) is refused.
    const bool fits = static_cast<double>(png_get_rowbytes(png, info)) * claimedH <=
                      kDeflateMostPerByte * static_cast<double>(fileSize);
    // Palettes and low bit depths are expanded, gray becomes RGB, and an opaque alpha is appended
    // where missing, so every image arrives as 4 channels.
    png_set_expand(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xffff, PNG_FILLER_AFTER);
    // 16-bit samples are swapped out of PNG's big-endian order before they are read as uint16_t
    // below.
    if (png_get_bit_depth(png, info) == 16) png_set_swap(png);
    png_read_update_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    const int bits = png_get_bit_depth(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    if (!fits) {
      error = "its header claims " + std::to_string(claimedW) + "x" + std::to_string(claimedH) +
              " pixels, more than its " + std::to_string(fileSize) + " bytes can hold";
    } else if (w == 0 || h == 0 || w > 32768 || h > 32768) {
      error = "image size out of range";
    } else {
      pixels->resize(rowBytes * h);
      rows->resize(h);
      for (png_uint_32 y = 0; y < h; ++y) (*rows)[y] = pixels->data() + y * rowBytes;
      png_read_image(png, rows->data());
      image.width = static_cast<int>(w);
      image.height = static_cast<int>(h);
      image.rgba.resize(static_cast<size_t>(w) * h * 4);
      // 8-bit samples are divided by 255 and 16-bit samples by 65535; an 8-bit 128 becomes about
      // 0.502.
      for (size_t i = 0; i < image.rgba.size(); ++i)
        image.rgba[i] = bits == 16 ? reinterpret_cast<const uint16_t*>(pixels->data())[i] / 65535.0f
                                   : (*pixels)[i] / 255.0f;
      ok = true;
    }
  }
  // Reached on success and after a long jump alike, so the libpng state and both buffers are
  // always freed.
  png_destroy_read_struct(&png, &info, nullptr);
  delete rows;
  delete pixels;
  return ok;
}

bool writePng(FILE* f, const Image& image, int bits, std::string& error) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, pngError, pngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    error = "out of memory";
    return false;
  }
  const size_t bytesPerChannel = bits == 16 ? 2 : 1;
  const size_t rowBytes = static_cast<size_t>(image.width) * 4 * bytesPerChannel;
  // Filled before setjmp and held through a plain pointer, for the same long-jump reason as in
  // readPng.
  std::vector<unsigned char>* pixels = new std::vector<unsigned char>(rowBytes * image.height);
  for (size_t i = 0; i < image.rgba.size(); ++i) {
    // Values are clamped to 0 to 1, then rounded: 0.5 gives 128 at 8 bits.
    const float v = std::min(1.0f, std::max(0.0f, image.rgba[i]));
    if (bits == 16) {
      // PNG stores 16-bit samples big-endian.
      const uint16_t s = static_cast<uint16_t>(v * 65535.0f + 0.5f);
      (*pixels)[2 * i] = static_cast<unsigned char>(s >> 8);
      (*pixels)[2 * i + 1] = static_cast<unsigned char>(s & 0xff);
    } else {
      (*pixels)[i] = static_cast<unsigned char>(v * 255.0f + 0.5f);
    }
  }
  volatile bool ok = false;
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, f);
    png_set_IHDR(png, info, image.width, image.height, bits == 16 ? 16 : 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y) png_write_row(png, pixels->data() + y * rowBytes);
    png_write_end(png, nullptr);
    ok = true;
  }
  png_destroy_write_struct(&png, &info);
  delete pixels;
  return ok;
}

// Rows are read a strip at a time and kept as they arrive, so memory follows what the file really holds: a small
// file whose header claims a huge picture fails at its first missing strip, not after allocating the whole.
bool readExr(const std::string& path, Image& image, std::string& error) {
  try {
    Imf::InputFile file(path.c_str());
    const Imath::Box2i dw = file.header().dataWindow();
    // The data window's bounds are inclusive, so min 0 and max 1919 give a width of 1920.
    const int w = dw.max.x - dw.min.x + 1, h = dw.max.y - dw.min.y + 1;
    if (w <= 0 || h <= 0 || w > 32768 || h > 32768) {
      error = "image size out of range";
      return false;
    }
    const char* names[4] = {"R", "G", "B", "A"};
    const ptrdiff_t xs = 4 * sizeof(float), ys = xs * w;
    // One strip buffer of kExrStripRows rows is reused for every strip.
    std::vector<float> strip(static_cast<size_t>(w) * kExrStripRows * 4);
    std::vector<float> rgba;
    for (int y = dw.min.y; y <= dw.max.y; y += kExrStripRows) {
      const int last = std::min(dw.max.y, y + kExrStripRows - 1);
      // OpenEXR addresses pixel (x, y) at base + x * xs + y * ys.
      char* base = reinterpret_cast<char*>(strip.data()) - dw.min.x * xs - static_cast<ptrdiff_t>(y) * ys;
      Imf::FrameBuffer fb;
      for (int c = 0; c < 4; ++c)
        fb.insert(names[c], Imf::Slice(Imf::FLOAT, base + c * sizeof(float), xs, ys, 1, 1, c == 3 ? 1.0 : 0.0));
      file.setFrameBuffer(fb);
      file.readPixels(y, last);
      // Only the rows actually read are appended, so the last strip can be shorter than the rest.
      rgba.insert(rgba.end(), strip.begin(), strip.begin() + static_cast<ptrdiff_t>(last - y + 1) * w * 4);
    }
    image.width = w;
    image.height = h;
    // image is touched only after every strip has been read.
    image.rgba.swap(rgba);
    return true;
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
}

bool writeExr(const std::string& path, const Image& image, std::string& error) {
  try {
    Imf::Header header(image.width, image.height);
    const char* names[4] = {"R", "G", "B", "A"};
    for (const char* n : names) header.channels().insert(n, Imf::Channel(Imf::FLOAT));
    Imf::OutputFile file(path.c_str(), header);
    Imf::FrameBuffer fb;
    const size_t xs = 4 * sizeof(float), ys = xs * image.width;
    // Slice needs a char pointer; the output file only reads through it.
    char* base = const_cast<char*>(reinterpret_cast<const char*>(image.rgba.data()));
    for (int c = 0; c < 4; ++c) fb.insert(names[c], Imf::Slice(Imf::FLOAT, base + c * sizeof(float), xs, ys));
    file.setFrameBuffer(fb);
    // The header's data window starts at 0, so all rows go out in one call.
    file.writePixels(image.height);
    return true;
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
}

}  // namespace

std::string imageKind(const std::string& path) {
  // The extension is taken from the last dot, so "a.PNG" gives ".png", while a name without a dot
  // or with another extension gives "".
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos) return "";
  std::string ext = path.substr(dot);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext == ".png" || ext == ".exr" ? ext : "";
}

bool readImage(const std::string& path, Image& image, std::string& error) {
  const std::string kind = imageKind(path);
  if (kind == ".exr") return readExr(path, image, error);
  if (kind != ".png") {
    error = "not a .png or .exr file";
    return false;
  }
  File f(std::fopen(path.c_str(), "rb"));
  struct stat st;
  // fstat supplies the file size that readPng measures the header's claims against.
  if (!f || fstat(fileno(f.get()), &st) != 0) {
    error = std::string("cannot open the file: ") + std::strerror(errno);
    return false;
  }
  unsigned char sig[8] = {};
  // After the 8 signature bytes are checked, the file is rewound so libpng reads it from the
  // start.
  if (std::fread(sig, 1, 8, f.get()) != 8 || png_sig_cmp(sig, 0, 8)) {
    error = "not a PNG file";
    return false;
  }
  std::rewind(f.get());
  return readPng(f.get(), static_cast<uint64_t>(st.st_size), image, error);
}

bool writeImage(const std::string& path, const Image& image, int pngBits, std::string& error) {
  // An empty image is refused before any file is created.
  if (image.width <= 0 || image.height <= 0) {
    error = "empty image";
    return false;
  }
  const std::string kind = imageKind(path);
  if (kind != ".exr" && kind != ".png") {
    error = "not a .png or .exr file name";
    return false;
  }
  return replaceFile(
      path,
      [&](const std::string& temp, std::string& why) {
        if (kind == ".exr") return writeExr(temp, image, why);
        File f(std::fopen(temp.c_str(), "wb"));
        if (!f) {
          why = std::string("cannot create the file: ") + std::strerror(errno);
          return false;
        }
        if (!writePng(f.get(), image, pngBits, why)) return false;
        // release hands the FILE to fclose so that a failed final flush is reported; the File then
        // holds null.
        if (std::fclose(f.release()) != 0) {
          why = std::string("cannot finish writing the file: ") + std::strerror(errno);
          return false;
        }
        return true;
      },
      error);
}

}  // namespace tsyhost
