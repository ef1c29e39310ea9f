// Exit statuses shared by the tools.
#ifndef SUPPORT_EXIT_STATUS_H
#define SUPPORT_EXIT_STATUS_H

constexpr int EXIT_STATUS_SUCCESS = 0;   // a complete run, or the help listing
constexpr int EXIT_STATUS_FAILURE = 10;  // every failure, after a one-line message

#endif
