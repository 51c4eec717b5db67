#include "core/session/EventTexts.h"

#include "core/platform/Cp949.h"

namespace quib {

EventTexts::EventTexts()
    : ownNick(cp949::fromUtf8("%s*** 당신의 닉네임이 %s 에서 %s (으)로 변경되었습니다. ***\r\n")),
      otherNick(cp949::fromUtf8("%s*** %s 님이 %s (으)로 닉네임을 변경하셨습니다. ***\r\n")),
      ownJoin(cp949::fromUtf8("%s*** %s 채널에서 대화를시작합니다. ***\r\n")),
      otherJoin(cp949::fromUtf8("%s*** %s 님이 입장하셨습니다. ***\r\n")),
      partWithReason(cp949::fromUtf8("%s*** %s 님이 퇴장하셨습니다. (%s) ***\r\n")),
      part(cp949::fromUtf8("%s*** %s 님이 퇴장하셨습니다. ***\r\n")),
      quitWithMessage(cp949::fromUtf8("%s*** %s 님이 서버에서 접속을 끊으셨습니다. (%s) ***\r\n")),
      quit(cp949::fromUtf8("%s*** %s 님이 서버에서 접속을 끊으셨습니다. ***\r\n")),
      mode(cp949::fromUtf8("%s*** %s 님이 %s (을)를 설정하셨습니다. ***\r\n")),
      topic(cp949::fromUtf8("%s*** %s 님이 방제를 '%s' 로 설정하셨습니다.\r\n")),
      topicSetAt(cp949::fromUtf8("%s*** %s에 %s 님에 의해 방제가 설정되었습니다.\r\n")),
      ownKickWithReason(
          cp949::fromUtf8("%s*** %s 님이 당신을 강제로 퇴장시키셨습니다.(%s) ***\r\n")),
      ownKick(cp949::fromUtf8("%s*** %s 님이 당신을 강제로 퇴장시키셨습니다. ***\r\n")),
      otherKickWithReason(
          cp949::fromUtf8("%s*** %s 님이 %s 님을 강제로 퇴장시키셨습니다.(%s) ***\r\n")),
      otherKick(cp949::fromUtf8("%s*** %s 님이 %s 님을 강제로 퇴장시키셨습니다. ***\r\n")) {}

const EventTexts& EventTexts::get() {
    static const EventTexts built;
    return built;
}

}  // namespace quib
