#pragma once
// Decodes JPEG data with libjpeg.  Corrupt, truncated or unsupported data gives a null image;
// the library's own error path (which would end the process) is never taken.
#include <QByteArrayView>
#include <QImage>

namespace quib {

QImage decodeJpegImage(QByteArrayView jpegData);

}  // namespace quib
