// The board.
#pragma once
