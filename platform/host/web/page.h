// What the page's script (library.js) does for the web host.
#pragma once

#include <cstdint>

extern "C" {

// The query's value of `name`, decoded, in memory the caller frees; null when absent.
char* orbshift_query_value(const char* name);
// The same of the address's fragment (#seed=N).
char* orbshift_hash_value(const char* name);

// The page's path on its site (location.pathname), in memory the caller frees.
char* orbshift_page_path();

// Copies the rectangle of the 240 x 320 RGBA image to the canvas.
void orbshift_present(const std::uint8_t* rgba, int left, int top, int width, int height);

// Input events the page has queued, and the next of them: kind,
// x, y, virtual key, modifiers, character, wheel notches, the kind numbered as
// page.js numbers it. 0 when none is left.
int orbshift_pending_events();
int orbshift_take_event(int* fields);
// Yields to the browser until an event comes or `milliseconds` have passed
// (negative: until an event); asynchronous.
void orbshift_wait(double milliseconds);
void orbshift_wake();

// How many times its own speed a replay watched plays at: 1, 2 or 4, as
// the page chose.
int orbshift_speed();

// Shows the on-screen keyboard of a phone (wanted 1) or hides it (0).
void orbshift_want_text(int wanted);

// Plays a RIFF WAVE image through WebAudio once the page was tapped.
void orbshift_play(const std::uint8_t* wave, int size, int resourceId);

// Takes the store's lock for this page, held while the page lives; 0 when
// another page holds it (this one then says so on the page). Asynchronous.
int orbshift_claim_store(const char* name);
// A local storage item as a file: its size in bytes (-1: none, -2: storage
// cannot be read), its bytes, replacing it (0 when storage refused it), removing it.
int orbshift_item_size(const char* key);
void orbshift_item_bytes(const char* key, char* bytes);
int orbshift_set_item(const char* key, const char* bytes, int size);
void orbshift_remove_item(const char* key);

// The keyboard cursor over the canvas (shown 0: none), screen pixels, with
// its look (KeyCursorEdge, KeyCursorColour as 0xRRGGBB) and the index of the
// program's target it rests on; drawn again after every present.
void orbshift_cursor(int shown, int left, int top, int width, int height, int edge, int colour,
                     int target);
// A trace line of the program, and the texts of a dialog that opened: the
// page reads out how the game goes in its live region.
void orbshift_traced(const char* line);
void orbshift_dialog_shown(const char* texts);
// A focused control or a menu, read out in the live region.
void orbshift_read_out(const char* text);
// Escape at the top level: the canvas gives the keyboard focus back to the page.
void orbshift_leave_keyboard();
// The program has saved as at a close, as the page asked with a Suspend event.
void orbshift_saved();

// A progress file the page took for import (size -1: none), and the line
// for the player of what became of it: merged into the store before the
// program's run, as `--import` does, or refused.
int orbshift_import_size();
void orbshift_import_bytes(std::uint8_t* bytes);
void orbshift_imported(const char* message);
// The daily challenge the page's "Daily game" started this run to play:
// fields id, day, game type, level, seed; 0 when none (the page then has
// none left: each is played once).
int orbshift_take_challenge(std::uint32_t* fields);
// Its game ended: the replay file the page submits.
void orbshift_challenge_ended(const std::uint8_t* replay, int size);

// The program ended with `status`: the page shows it and tests read it.
void orbshift_ended(int status);
}
