/*
 * Turns a Windows socket error number into the text shown to the user: a Korean reason looked up
 * in kReasons and converted to CP949, followed in parentheses by the system's strerror words for
 * the matching errno. A number missing from the table keeps the general reason and goes to
 * strerror as it stands.
 */
#include "core/platform/SocketErrorText.h"

#include <QString>
#include <cerrno>
#include <cstring>

#include "core/platform/Cp949.h"
#include "core/platform/Socket.h"

namespace quib {

namespace {

// Ties each Windows socket number to the errno it stands for and to the Korean reason in UTF-8;
// the errno is needed because strerror knows only the system's numbers.
struct Reason {
    int wsaError;
    int errnoValue;  // the system's number, for its own words
    const char* utf8;
};

constexpr Reason kReasons[] = {
    {WsaError::ConnRefused, ECONNREFUSED, "연결이 거부되었습니다"},
    {WsaError::TimedOut, ETIMEDOUT, "연결 시간이 초과되었습니다"},
    {WsaError::NetUnreach, ENETUNREACH, "네트워크에 연결할 수 없습니다"},
    {WsaError::HostUnreach, EHOSTUNREACH, "호스트에 연결할 수 없습니다"},
    {WsaError::NetDown, ENETDOWN, "네트워크가 동작하지 않습니다"},
    {WsaError::ConnReset, ECONNRESET, "상대방이 연결을 끊었습니다"},
    {WsaError::ConnAborted, ECONNABORTED, "연결이 중단되었습니다"},
    {WsaError::NotConn, ENOTCONN, "연결되어 있지 않습니다"},
    {WsaError::IsConn, EISCONN, "이미 연결되어 있습니다"},
    {WsaError::AddrInUse, EADDRINUSE, "주소가 이미 사용 중입니다"},
    {WsaError::AddrNotAvail, EADDRNOTAVAIL, "이 주소는 쓸 수 없습니다"},
    {WsaError::AfNoSupport, EAFNOSUPPORT, "이 주소 체계는 지원되지 않습니다"},
    {WsaError::Access, EACCES, "권한이 없습니다"},
    {WsaError::MFile, EMFILE, "열린 파일이 너무 많습니다"},
    {WsaError::NoBufs, ENOBUFS, "버퍼 공간이 부족합니다"},
    {WsaError::Inval, EINVAL, "잘못된 요청입니다"},
    {WsaError::NotSock, ENOTSOCK, "소켓이 아닙니다"},
    {WsaError::Fault, EFAULT, "잘못된 주소입니다"},
    {WsaError::Intr, EINTR, "시스템 호출이 중단되었습니다"},
    {WsaError::WouldBlock, EAGAIN, "잠시 후에 다시 해야 합니다"},
    {WsaError::InProgress, EINPROGRESS, "작업이 진행 중입니다"},
    {WsaError::Already, EALREADY, "작업이 이미 진행 중입니다"},
    {WsaError::OpNotSupp, EOPNOTSUPP, "지원되지 않는 작업입니다"},
};

}  // namespace

std::string socketErrorText(int wsaError) {
    const char* reason = "네트워크 오류가 발생했습니다";
    // Numbers the socket layer has no name for come through as the system's own.
    int systemNumber = wsaError;
    for (const Reason& r : kReasons) {
        if (r.wsaError == wsaError) {
            reason = r.utf8;
            systemNumber = r.errnoValue;
            break;
        }
    }
    std::string text = cp949::fromUtf8(reason);
    // Only small positive numbers get system words. ConnRefused maps to ECONNREFUSED, which gives
    // "(Connection refused)". A number such as 20001 is not in the table, stays above 4096, and
    // gets the general reason alone.
    if (systemNumber > 0 && systemNumber < 4096) {
        const QString words = QString::fromLocal8Bit(std::strerror(systemNumber));
        text += " (" + cp949::fromUnicode(words) + ")";
    }
    return text;
}

}  // namespace quib
