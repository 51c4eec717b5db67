/*
 * Maps a Windows socket error number to a Korean explanation through two tables, one for accepting
 * and one for binding, each searched from the start. The UTF-8 text found is converted to CP949 on
 * every call, and a number missing from the table gives an empty string. Bind lookups for a
 * transfer check two numbers themselves before falling back to the shared table.
 */
#include "core/dcc/DccSocketErrors.h"

#include "core/platform/Cp949.h"
#include "core/platform/Socket.h"

namespace quib {

namespace {

// One row of a table: the error number and its text as a UTF-8 literal.
struct Explanation {
    int error;
    const char* utf8;
};

// Rows are matched by exact number, so a number not listed here, such as 10061, gives no text.
constexpr Explanation kAcceptTexts[] = {
    {WsaError::NotInitialised,
     " 이 함수를 사용하기 전에 성공적인 WSAStartup 함수의 호출이 없었습니다."},
    {WsaError::NetDown, " 네트웍 서브 시스템에 에러가 발생했습니다."},
    {WsaError::Fault, " addrlen 매개변수가 너무 작거나, addr 매개변수가 올바르지 않습니다."},
    {WsaError::Intr, " 블럭킹 윈속 v1.1 이 WSACancelBlockingCall 함수에서 취소되었습니다"},
    {WsaError::InProgress,
     " 블럭킹 윈속 v1.1 이 현재 진행 중이거나, 서비스 프로바이더가 콜백 함수를 여전히 처리하고 "
     "있습니다."},
    {WsaError::Inval, " accept 하기 전에 listen 함수가 불려지지 않았습니다."},
    {WsaError::MFile, " 새로운 소켓에 할당하기 위한 소켓 기술자가 더 이상 남아있지 않습니다."},
    {WsaError::NoBufs, " 사용할 수 있는 버퍼 공간이 남아있지 않습니다."},
    {WsaError::NotSock, " 기술자(descriptor)가 소켓 기술자가 아닙니다."},
    {10045, " socket이 연결지향형 서비스(SOCK_STREAM)형태가 아닙니다."},  // WSAEOPNOTSUPP
    {WsaError::WouldBlock, " socket이 비동기 적으로 마킹되어 있고, 접속이 허용되지 않았습니다."},
};

constexpr Explanation kBindTexts[] = {
    {WsaError::NotInitialised,
     "이 함수를 사용하기 전에 성공적인 WSAStartup 함수의 호출이 없었습니다."},
    {WsaError::NetDown, "네트웍 서브 시스템에 에러가 발생했습니다."},
    {WsaError::AddrInUse,
     "프로세스가 이미 같은 어드레스로 바운드 되어있고, 소켓이 SO_REUSEADDR로 재 사용 어드레스라는 "
     "항목을 마크 하지 않았습니다. 한 예로, IP 주소와 포트가 af_inet 경우로 바운드 되어있는 "
     "경우입니다. (setsockopt 함수에 의한 SO_REUSEADDR 소켓 옵션에 대해서 참고하세요)"},
    {WsaError::AddrNotAvail, "지정된 주소가 정확한 주소가 아닙니다."},
    {WsaError::Fault,
     "name이나 namelen 매개변수가 올바르지 않습니다. namelen 매개변수가 너무 작거나, name "
     "매개변수가 연관된 주소체계에 대해서 잘못된 주소 형태를 포함하고 있습니다. 또는, 메모리 "
     "블록의 첫 번째 2Byte 가 소켓 기술자 s와 연관된 주소체계와 일치하지 않습니다."},
    {WsaError::InProgress,
     "블럭킹 윈속 v1.1 이 현재 진행 중이거나, 서비스 프로바이더가 콜백 함수를 여전히 처리하고 "
     "있습니다."},
    {WsaError::Inval, "소켓이 이미 특정주소와 바인드 되어 있습니다."},
    {WsaError::NoBufs, "너무 많은 접속으로 인하여 버퍼가 충분하지 않습니다."},
    {WsaError::NotSock, "이건 소켓이 아니여......................................"},
};

// N is deduced from the array reference so both tables share this loop; the first matching row
// wins.
template <size_t N>
std::string lookUp(const Explanation (&table)[N], int error) {
    for (const Explanation& entry : table)
        if (entry.error == error) return cp949::fromUtf8(entry.utf8);
    return {};
}

}  // namespace

std::string dccAcceptErrorText(int error) {
    return lookUp(kAcceptTexts, error);
}

std::string dccBindErrorText(int error, DccBindTexts texts) {
    // For a transfer, AddrInUse returns empty before the table is reached, so the table's long
    // text for it only ever reaches the chat; NotSock gets a transfer text of its own. A Chat
    // lookup goes straight to the table.
    if (texts == DccBindTexts::Transfer) {
        if (error == WsaError::AddrInUse) return {};
        if (error == WsaError::NotSock) return cp949::fromUtf8("이건 소켓이 아니여..-_-");
    }
    return lookUp(kBindTexts, error);
}

}  // namespace quib
