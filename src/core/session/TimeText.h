#pragma once
// Korean 12-hour time texts (CP949) from seconds since 1970, in local time.
#include <cstdint>
#include <string>

namespace quib {

// "1970년1월1일 오전12시0분0초": when a channel topic was set.
std::string topicTimeText(int64_t secondsSince1970);
// "1월1일 오후1시5분": when a ban was set.
std::string banTimeText(int64_t secondsSince1970);
// "2일 3시간 4분 5초", leading zero units left out ("0초" for none): how long someone is idle.
std::string durationText(int64_t seconds);

}  // namespace quib
