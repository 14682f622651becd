/*
 * Reduces an image to a limited palette by median cut. The distinct byte colours are counted and
 * gathered in one box, which is split again and again until there are enough boxes or none can be
 * divided. Each box then yields its average as a palette entry, and every pixel is given the index
 * of the entry nearest to its colour. Alpha plays no part.
 */
#include "tools/art/palette.h"

#include <algorithm>
#include <map>

namespace {

using Rgb = std::array<std::uint8_t, 3>;

// A distinct colour and the number of pixels that have it.
struct Entry {
    Rgb colour;
    std::size_t count;
};

using Box = std::vector<Entry>;

// The pixel-weighted squared spread of one channel in the box.
double channelSpread(const Box& box, int channel)
{
    double total = 0;
    double sum = 0;
    for (const Entry& entry : box) {
        total += static_cast<double>(entry.count);
        sum += static_cast<double>(entry.count) * entry.colour[channel];
    }
    const double mean = sum / total;
    double spread = 0;
    for (const Entry& entry : box) {
        const double d = entry.colour[channel] - mean;
        spread += static_cast<double>(entry.count) * d * d;
    }
    // Not divided by the pixel count, so big boxes weigh more. Three pixels at 10 and one at 50
    // have the mean 20 and the spread 3 * 100 + 900 = 1200.
    return spread;
}

int widestChannel(const Box& box)
{
    int widest = 0;
    for (int channel = 1; channel < 3; ++channel) {
        if (channelSpread(box, channel) > channelSpread(box, widest)) {
            widest = channel;
        }
    }
    return widest;
}

// The box to split next: the one whose pixels stray most from its mean, so
// that large smooth areas get as many entries as small bright ones.
int boxToSplit(const std::vector<Box>& boxes)
{
    int chosen = -1;
    double chosenSpread = 0;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        // A box with a single colour cannot be divided; if all are like that, the result is -1 and
        // splitting ends.
        if (boxes[i].size() < 2) {
            continue;
        }
        const double spread = channelSpread(boxes[i], widestChannel(boxes[i]));
        if (chosen < 0 || spread > chosenSpread) {
            chosen = static_cast<int>(i);
            chosenSpread = spread;
        }
    }
    return chosen;
}

// Splits the box at the pixel-weighted median of its widest channel.
void split(std::vector<Box>& boxes, int index)
{
    Box& box = boxes[static_cast<std::size_t>(index)];
    const int channel = widestChannel(box);
    // Ties on the channel are settled by the whole colour, which makes the order, and so the
    // palette, the same on every run.
    std::sort(box.begin(), box.end(), [channel](const Entry& a, const Entry& b) {
        return a.colour[channel] != b.colour[channel] ? a.colour[channel] < b.colour[channel]
                                                      : a.colour < b.colour;
    });
    std::size_t total = 0;
    for (const Entry& entry : box) {
        total += entry.count;
    }
    std::size_t running = 0;
    // The cut stays between 1 and size - 1, so neither half is empty, provided the box has two
    // entries or more. Counts 5, 1, 1, 1 total 8; the first already holds half, so the cut falls
    // right after it.
    std::size_t cut = 1;
    for (; cut < box.size() - 1; ++cut) {
        running += box[cut - 1].count;
        if (running * 2 >= total) {
            break;
        }
    }
    Box upper(box.begin() + static_cast<std::ptrdiff_t>(cut), box.end());
    box.resize(cut);
    // This comes last because growing the vector may move the boxes and leave `box` dangling.
    boxes.push_back(std::move(upper));
}

Rgb average(const Box& box)
{
    double sums[3] = {0, 0, 0};
    double total = 0;
    for (const Entry& entry : box) {
        for (int channel = 0; channel < 3; ++channel) {
            sums[channel] += static_cast<double>(entry.colour[channel] * entry.count);
        }
        total += static_cast<double>(entry.count);
    }
    // The weighted mean is on the byte scale, while toByte expects 0..1. The box must not be
    // empty.
    return {toByte(sums[0] / total / 255), toByte(sums[1] / total / 255),
            toByte(sums[2] / total / 255)};
}

// The first entry wins a tie. The index has to fit a byte, which limits the palette to 256
// entries.
std::uint8_t nearest(const std::vector<Rgb>& palette, const Rgb& colour)
{
    std::size_t best = 0;
    int bestDistance = 1 << 30;
    for (std::size_t i = 0; i < palette.size(); ++i) {
        int distance = 0;
        for (int channel = 0; channel < 3; ++channel) {
            const int d = palette[i][channel] - colour[channel];
            distance += d * d;
        }
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return static_cast<std::uint8_t>(best);
}

Rgb bytes(const Colour& colour) { return {toByte(colour.r), toByte(colour.g), toByte(colour.b)}; }

}  // namespace

IndexedImage quantise(const Image& image, int colours)
{
    std::map<Rgb, std::size_t> histogram;
    for (const Colour& pixel : image.pixels) {
        ++histogram[bytes(pixel)];
    }
    std::vector<Box> boxes(1);
    for (const auto& [colour, count] : histogram) {
        boxes[0].push_back({colour, count});
    }
    // An image with no more distinct colours than allowed ends with one box for each, and so keeps
    // its colours exactly.
    while (static_cast<int>(boxes.size()) < colours) {
        const int index = boxToSplit(boxes);
        if (index < 0) {
            break;
        }
        split(boxes, index);
    }
    IndexedImage indexed{image.width, image.height, {}, {}};
    for (const Box& box : boxes) {
        indexed.palette.push_back(average(box));
    }
    std::map<Rgb, std::uint8_t> mapping;
    for (const auto& [colour, count] : histogram) {
        // The whole palette is searched, since another box's average can be closer than that of
        // the colour's own box. Doing it once per distinct colour spares repeating the search for
        // every pixel.
        mapping[colour] = nearest(indexed.palette, colour);
    }
    for (const Colour& pixel : image.pixels) {
        indexed.indices.push_back(mapping[bytes(pixel)]);
    }
    return indexed;
}
