/*
 * Gives names to the numeric reply codes the client acts on, so that handlers compare a line's
 * numeric with a name instead of a bare number. kFirstError and kLastError bound the range of
 * error replies.
 */
#pragma once
// The numeric replies the client acts on, by their names in the protocol's documents.
namespace quib::numeric {

// 001 confirms registration. 005 carries the server's feature tokens.
inline constexpr int RPL_WELCOME = 1;
inline constexpr int RPL_ISUPPORT = 5;
inline constexpr int RPL_TRYAGAIN = 263;
inline constexpr int RPL_AWAY = 301;
inline constexpr int RPL_USERHOST = 302;
inline constexpr int RPL_UNAWAY = 305;
inline constexpr int RPL_NOWAWAY = 306;
inline constexpr int RPL_WHOISUSER = 311;
inline constexpr int RPL_WHOISSERVER = 312;
inline constexpr int RPL_WHOISOPERATOR = 313;
inline constexpr int RPL_WHOISIDLE = 317;
inline constexpr int RPL_ENDOFWHOIS = 318;
inline constexpr int RPL_WHOISCHANNELS = 319;
inline constexpr int RPL_LISTSTART = 321;
inline constexpr int RPL_LIST = 322;
inline constexpr int RPL_LISTEND = 323;
inline constexpr int RPL_CHANNELMODEIS = 324;
inline constexpr int RPL_WHOISACCOUNT = 330;
inline constexpr int RPL_TOPIC = 332;
inline constexpr int RPL_TOPICWHOTIME = 333;
inline constexpr int RPL_WHOISACTUALLY = 338;
inline constexpr int RPL_NAMREPLY = 353;
inline constexpr int RPL_ENDOFNAMES = 366;
inline constexpr int RPL_BANLIST = 367;
inline constexpr int RPL_ENDOFBANLIST = 368;
inline constexpr int ERR_ERRONEUSNICKNAME = 432;
// 433: the nick asked for is already in use.
inline constexpr int ERR_NICKNAMEINUSE = 433;
inline constexpr int ERR_NICKCOLLISION = 436;
inline constexpr int ERR_UNAVAILRESOURCE = 437;
inline constexpr int ERR_NEEDMOREPARAMS = 461;
inline constexpr int RPL_WHOISSECURE = 671;

// Error replies: 400 to 599.
inline constexpr int kFirstError = 400;
// Both bounds are codes inside the error range.
inline constexpr int kLastError = 599;

}  // namespace quib::numeric
