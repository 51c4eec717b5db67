#include "ui/dialogs/JpegImage.h"

#include <csetjmp>
#include <cstdio>  // jpeglib.h uses FILE and size_t without including their headers

#include <jpeglib.h>

namespace quib {

namespace {

// A corrupt header may claim any size; nothing this program shows is larger than this.
constexpr JDIMENSION kMaxSide = 4096;

struct ErrorTrap {
    jpeg_error_mgr manager;  // first member: libjpeg hands back a pointer to it
    std::jmp_buf jump;
};

// The decoder state lives in the caller's frame, not in the frame that calls setjmp, so its
// value after a longjmp is well defined.
struct Decoder {
    jpeg_decompress_struct info;
    ErrorTrap trap;
};

[[noreturn]] void leaveDecoder(j_common_ptr info) {
    auto* trap = reinterpret_cast<ErrorTrap*>(info->err);
    std::longjmp(trap->jump, 1);
}

// libjpeg reports corrupt data as a warning and fills the rest of the picture with grey;
// a half-grey picture is no better than none, so a warning ends the decoding too.
void onDecoderMessage(j_common_ptr info, int level) {
    if (level < 0) leaveDecoder(info);
}

bool decodeInto(Decoder* decoder, const unsigned char* data, unsigned long size, QImage* out) {
    jpeg_decompress_struct* info = &decoder->info;
    info->err = jpeg_std_error(&decoder->trap.manager);
    decoder->trap.manager.error_exit = leaveDecoder;
    decoder->trap.manager.emit_message = onDecoderMessage;
    if (setjmp(decoder->trap.jump)) {
        jpeg_destroy_decompress(info);  // safe before creation: the state starts zeroed
        return false;
    }
    jpeg_create_decompress(info);
    jpeg_mem_src(info, data, size);
    if (jpeg_read_header(info, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(info);
        return false;
    }
    info->out_color_space = JCS_RGB;
    jpeg_start_decompress(info);
    if (info->output_width == 0 || info->output_height == 0 || info->output_width > kMaxSide ||
        info->output_height > kMaxSide || info->output_components != 3) {
        jpeg_destroy_decompress(info);
        return false;
    }
    *out = QImage(int(info->output_width), int(info->output_height), QImage::Format_RGB888);
    if (out->isNull()) {
        jpeg_destroy_decompress(info);
        return false;
    }
    while (info->output_scanline < info->output_height) {
        JSAMPROW row = out->scanLine(int(info->output_scanline));
        jpeg_read_scanlines(info, &row, 1);
    }
    jpeg_finish_decompress(info);
    jpeg_destroy_decompress(info);
    return true;
}

}  // namespace

QImage decodeJpegImage(QByteArrayView jpegData) {
    if (jpegData.isEmpty()) return {};
    Decoder decoder{};
    QImage image;
    if (!decodeInto(&decoder, reinterpret_cast<const unsigned char*>(jpegData.data()),
                    static_cast<unsigned long>(jpegData.size()), &image))
        return {};
    return image;
}

}  // namespace quib
