/*
 * Maps a Windows socket error number to a Korean explanation, kept in the source as UTF-8
 * literals. connectErrorText is the only function visible outside this file, and it returns the
 * chosen text converted to CP949 bytes.
 */
#include "core/session/ConnectErrors.h"

#include "core/platform/Cp949.h"
#include "core/platform/Socket.h"

namespace quib {

namespace {

// Every case returns a string literal, so the pointer stays valid for the whole program and no
// case falls through to the next.
const char* explanationUtf8(int wsaError) {
    switch (wsaError) {
        case WsaError::NotInitialised:
            return "이 함수를 사용하기 전에 성공적인 WSAStartup 함수의 호출이 없었습니다.";
        case WsaError::NetDown:
            return " 네트웍 서브 시스템에 에러가 발생했습니다.";
        case WsaError::AddrInUse:
            return " 지정된 어드레스가 이미 사용중 입니다.";
        case WsaError::Intr:
            return " 블럭킹 윈속 v1.1 이 WSACancelBlockingCall 함수에서 취소되었습니다";
        case WsaError::InProgress:
            // The adjacent literals are joined at compile time into one string.
            return " 블럭킹 윈속 v1.1 이 현재 진행 중이거나, 서비스 프로바이더가 콜백 함수를 "
                   "여전히 처리하고 있습니다.";
        case WsaError::Already:
            return " 비동기 connect 오퍼레이션 호출이 지정된 소켓에서 현재 진행 중입니다.";
        case WsaError::AddrNotAvail:
            return " 원격 어드레스가 ADDR_ANY 와 같이 올바로된 어드레스가 아닙니다.";
        case WsaError::AfNoSupport:
            return " 지정된 어드레스 체계가 윈속에서 사용할 수 없는 형태 입니다.";
        case WsaError::ConnRefused:
            return "접속시도가 강제로 종료되었습니다.";
        case WsaError::Fault:
            return "name 또는 namelen 매개변수가 올바른 형태가 아닙니다.";
        case WsaError::Inval:
            return "s 매개변수가 리슨소켓이거나, 지정된 목적지 주소가 일관적이지 않습니다.";
        case WsaError::IsConn:
            return "접속지향형 소켓(SOCK_STREAM) 에서 소켓이 이미 연결되어 있습니다.";
        case WsaError::NetUnreach:
            return "네트웍이 현재 지정된 호스트로 연결될 수 없습니다.";
        case WsaError::NoBufs:
            return " 남아있는 버퍼 공간이 없어서 소켓은 접속 할 수 없습니다.";
        case WsaError::NotSock:
            return "기술자(descriptor)가 소켓 기술자가 아닙니다.";
        case WsaError::TimedOut:
            return "시간초과 데츄~ @^^@ 나 노 나~ \n-_-~";
        case WsaError::Access:
            return "  브로드캐스트(broadcast) 어드레스를 위한 데이터그램 소켓의 접속시도가 "
                   "setsockopt 함수로 SO_BROADCAST 가 설정되어있지 않은 상태에서 실패 했습니다.";
        // Any error number without a case of its own gets this one text.
        default:
            return "-_- 무슨에런지 감도 안잡혀";
    }
}

}  // namespace

// Every call converts the text again and returns a new string, keeping any leading spaces the text
// has.
std::string connectErrorText(int wsaError) {
    return cp949::fromUtf8(explanationUtf8(wsaError));
}

}  // namespace quib
