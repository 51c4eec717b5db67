#pragma once
// The window of one joined channel.  (Skeleton of the agreed interface; the channel-window
// work fills in the controls.)
#include <QWidget>
#include <string>

#include "channel/ChannelContext.h"
#include "session/ChannelView.h"

namespace quib {

class TChanForm : public QWidget, public ChannelView {
    Q_OBJECT
public:
    // A hidden top-level window (no owner) for the channel.
    TChanForm(const std::string& channelName, ChannelContext context, QWidget* parent = nullptr);
    ~TChanForm() override;
};

}  // namespace quib
