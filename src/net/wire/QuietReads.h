#pragma once

// While one lives on a thread, a message read on that thread past its end says nothing itself: the caller
// reports the message as cut short (the server does so for senders without a slot, whose lines it counts).
class QuietReads {
public:
    QuietReads();
    ~QuietReads();
    QuietReads(const QuietReads&) = delete;
    QuietReads& operator=(const QuietReads&) = delete;
    static bool active();

private:
    bool previous_;
};
