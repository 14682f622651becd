// Ctrl+C, a polite kill and the terminal that started the program going
// away (SIGINT, SIGTERM, SIGHUP): each asks the program to close, as closing
// its window does, so that it saves its state and exits with status 0.
// Caught from the first thing main does, so that a signal early in the
// start waits for the host, which turns it into its Close.
#pragma once

namespace device {

// Installs the handlers (once: later calls only let the next signal ask
// again, as the first did). A signal that comes while the last one still
// waits to be taken adds nothing (`timeout` signals the program, then its
// group); one that comes after it was taken ends a program that no longer
// answers, by the signal's own action.
void catchClosingSignals();
// Whether a signal asked for a close that no host took yet.
bool closeSignalled();
// Takes that request: true once for each signal that asked.
bool takeSignalledClose();
// The handler also writes a byte to this descriptor (-1: none), so that a
// host sleeping on it wakes.
void setSignalWaker(int writeEnd);

}  // namespace device
