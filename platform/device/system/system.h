// What the device needs from the system it runs on: the environment, the
// files of the store folder, the lock that makes one process the owner of a
// store, and a channel to that owner. Each kind of system has one
// implementation, chosen when the program is linked. Nothing here needs a
// thread of the caller: the owner's messages are taken by polling, and the
// function given to openChannel ends the host's wait when one arrives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace device::system {

// Brings the system's services back to their program-start state: no lock,
// no channel, nothing a test put in place of the real calls.
void reset();

// ---- environment -------------------------------------------------------------

// The variable's value; empty when it is not set.
std::string environment(const char* name);
// The user's home folder; empty when it is not known.
std::string userHome();

// ---- files (paths separated by '/') ---------------------------------------------

// Makes the folder and its missing parents; false (and `problem` set) when it
// cannot be made or is not a folder.
bool makeFolders(const std::string& folder, std::string& problem);

enum class ReadResult {
    Read,
    Missing,     // nothing of that name
    Unreadable,  // `problem` says why (a FIFO or device is refused, never waited on)
};
// Reads the whole file; stops once more than `limit` bytes are read, so
// that the caller sees an over-long file as longer than `limit`.
ReadResult readFile(const std::string& path, std::size_t limit, std::string& text,
                    std::string& problem);

enum class WriteResult {
    Written,     // the new content is there and survives a power loss
    Failed,      // the old content is there, untouched
    NotDurable,  // the new content is there, but may not survive a power loss
};
// Replaces the file's content atomically: whenever the program dies, the
// file holds the old content or the new one, whole.
WriteResult replaceFile(const std::string& path, const std::string& text);

struct Replacement {
    std::string path;
    std::string text;
};
// Replaces the files as one step: every text written to a temporary beside
// its file and synced, then the temporaries renamed in the order given,
// then each folder that holds one synced once. Whenever the program dies,
// each file is whole, and the files new are those before some point of the
// order. The last file is the step's: Failed when it keeps its old content
// (the files before it may be new).
WriteResult replaceFiles(const std::vector<Replacement>& files);
// Removes what replaceFile of any file in the folder left behind when a
// program died in the middle of it.
void removeUnfinishedReplacementsIn(const std::string& folder);

// The file the path names once symbolic links are followed (the path
// itself when it is no link); for a dangling link, where it points.
std::string resolveLinks(const std::string& path);

// Whether anything has that name.
bool exists(const std::string& path);
// Gives a file another name, in its folder or another of the same file
// system, replacing what had that name; false (and `problem` set) when it
// cannot.
bool renameFile(const std::string& from, const std::string& to, std::string& problem);
// Removes the file; true when nothing has that name afterwards.
bool removeFile(const std::string& path);

// ---- the store lock ---------------------------------------------------------------

enum class LockState {
    Owner,        // this process holds the folder's lock
    Taken,        // another process holds it: this one must not write the store
    Unavailable,  // the lock cannot be made; `problem` says why
};
// Takes the folder's lock without waiting. Asking again for the same folder
// gives the same answer; asking for another folder lets the first one go.
LockState claimStoreLock(const std::string& folder, std::string& problem);
// Waits at most `timeoutMs` for the process that holds the folder's lock
// to let it go, and takes it: Owner from then on, for claimStoreLock too.
// Taken when the time ran out (or the lock could not be waited on); any
// other answer of claimStoreLock is given back at once.
LockState waitForStoreLock(const std::string& folder, int timeoutMs, std::string& problem);
void releaseStoreLock();

// ---- the channel to the owner of a store -----------------------------------------

// The owner's end: from now on other processes' messages on this folder
// arrive, and `wake` is called (perhaps on another thread) when one does,
// so that the host stops waiting and the device polls. False (and
// `problem` set) when other processes cannot reach this one.
bool openChannel(const std::string& folder, std::function<void()> wake, std::string& problem);
// Ends both ends of the channel: the owner's and the one send uses.
void closeChannel();

struct Message {
    std::uint64_t sender = 0;  // for answer
    std::vector<std::uint8_t> bytes;
};
// Takes the next message that arrived, without waiting; false when none waits.
bool receive(Message& message);
// Sends the answer to the process the message came from, if it still listens.
void answer(std::uint64_t sender, const std::vector<std::uint8_t>& bytes);

// Another process's end: sends one message (at most MaxMessageSize bytes)
// to the folder's owner and, when `reply` is given, waits at most
// `timeoutMs` for its answer. False when the owner cannot be reached or did
// not answer in time. While the owner has no socket (it starts, or has just
// ended) the connection is retried for a while; `ownerGone`, when given,
// ends that wait once it says the owner has ended.
bool send(const std::string& folder, const std::vector<std::uint8_t>& bytes,
          std::vector<std::uint8_t>* reply, int timeoutMs,
          const std::function<bool()>& ownerGone = nullptr);

constexpr std::size_t MaxMessageSize = 4096;

}  // namespace device::system
