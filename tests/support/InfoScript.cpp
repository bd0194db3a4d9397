/*
 * Plays an info server on top of a quote test server: the constructor installs one handler per
 * command, and each handler builds its answer from options_ when a request comes in. The handlers
 * hold this, so the script must outlive their use. The body builders lay out records field by
 * field with the helpers below, as fixed-width fields or as text behind its length, and put most
 * lists behind a count.
 */
#include "tests/support/InfoScript.h"

#include <cstring>

#include "platform/Text.h"
#include "tests/support/QuoteServerCodec.h"
#include "tests/support/WireBytes.h"

namespace qa::test {
namespace {

// Cuts or zero-pads to exactly width bytes: "abc" at 5 gains two zeros. Text that fills the width
// has no terminator, and the cut counts bytes, not characters.
std::string Fixed(const std::string& bytes, size_t width) {
  std::string s = bytes.substr(0, width);
  s.resize(width, '\0');
  return s;
}

// Copies the bit pattern; a cast to an integer would convert the value and lose the fraction.
std::string F64(double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, 8);
  return LeBytes(bits, 8);
}

// The length is taken after conversion: two Chinese characters are six bytes in UTF-8 but four in
// GBK, so the prefix is 4.
std::string Sized(const std::string& utf8) {
  const std::string gbk = Utf8ToGbk(utf8);
  return LeI32(static_cast<int32_t>(gbk.size())) + gbk;
}

using Frames = std::vector<std::string>;

}  // namespace

InfoScript::InfoScript(QuoteTestServer& server, Options options) : server_(server), options_(std::move(options)) {
  Install();
}

void InfoScript::Install() {
  // body runs anew for each request, so it sees the state of that moment. silent_ mutes only the
  // commands registered through this helper.
  auto udp = [this](uint8_t command, std::function<std::string()> body) {
    server_.SetHandler(command, [this, command, body](Session&, const ReceivedFrame&) {
      if (silent_.load()) return Frames{};
      return Frames{EncodeFrame(command, body())};
    });
  };
  udp(6, [this] { return LeI32(options_.ping_answer); });
  udp(244, [this] {
    // Works on a copy, so port 0 stays in options_ as the mark for this script's own port, which
    // is looked up at each request.
    std::vector<InfoServer> servers = options_.servers;
    for (InfoServer& v : servers) {
      if (v.port == 0) v.port = own_port_.load();
    }
    return ServerListBody(servers);
  });
  udp(8, [this] { return LeI32(options_.list_version); });
  udp(161, [] { return std::string(); });

  for (uint8_t frame : {97, 102}) {
    server_.SetHandler(frame, [this, frame](Session&, const ReceivedFrame&) {
      const auto& list = frame == 97 ? options_.messages : options_.hints;
      std::vector<InfoMessage> newest;
      // The last entry counts as the newest. An empty list still gets both frames, each with count
      // 0.
      if (!list.empty()) newest.push_back(list.back());
      // The newest one, then the day's list of the channel (98 / 103), then
      // for messages the general news lists.
      Frames out{EncodeFrame(frame, MessagesBody(newest, false)),
                 EncodeFrame(static_cast<uint8_t>(frame + 1), MessagesBody(list, false))};
      if (frame == 97) {
        for (const auto& [kind, items] : options_.news) out.push_back(EncodeFrame(179, TitledNewsBody(kind, items)));
      }
      return out;
    });
  }
  // A message upload is taken: its id and result 0.
  server_.SetHandler(96, [](Session&, const ReceivedFrame& f) {
    // The id is the first four bytes, echoed as they came; a shorter payload gets no answer.
    if (f.payload.size() < 4) return Frames{};
    return Frames{EncodeFrame(96, f.payload.substr(0, 4) + std::string(1, '\0'))};
  });
  for (uint8_t frame : {99, 104}) {
    server_.SetHandler(frame, [this, frame](Session&, const ReceivedFrame&) {
      return Frames{EncodeFrame(frame, MessagesBody(frame == 99 ? options_.messages : options_.hints, true))};
    });
  }
  for (uint8_t frame : {101, 105}) {
    server_.SetHandler(frame, [this, frame](Session&, const ReceivedFrame& f) {
      const auto& list = frame == 101 ? options_.messages : options_.hints;
      std::vector<InfoMessage> asked;
      // The count stands at offset 4 and the ids from offset 8. The size check guards against a
      // count larger than the payload: 16 bytes claiming three ids yield two, as the third would
      // end at 20. Matches follow the order of the request, and unknown ids are left out.
      if (f.payload.size() >= 8) {
        int32_t n = 0;
        std::memcpy(&n, f.payload.data() + 4, 4);
        for (int32_t i = 0; i < n && 8 + 4 * static_cast<size_t>(i) + 4 <= f.payload.size(); ++i) {
          int32_t id = 0;
          std::memcpy(&id, f.payload.data() + 8 + 4 * i, 4);
          for (const InfoMessage& m : list) {
            if (m.id == id) asked.push_back(m);
          }
        }
      }
      return Frames{EncodeFrame(frame, MessagesBody(asked, false))};
    });
  }
}

std::string InfoScript::ServerListBody(const std::vector<InfoServer>& servers) {
  std::string s = LeI32(static_cast<int32_t>(servers.size()));
  // Each entry takes 20 + 128 + 4 = 152 bytes.
  for (const InfoServer& v : servers) s += Fixed(Utf8ToGbk(v.name), 20) + Fixed(v.host, 128) + LeI32(v.port);
  return s;
}

std::string InfoScript::MessagesBody(const std::vector<InfoMessage>& messages, bool titles_only) {
  std::string s = LeI32(static_cast<int32_t>(messages.size()));
  for (const InfoMessage& m : messages) {
    s += LeI32(m.id) + LeI32(m.code) + LeI32(m.date) + LeI32(m.time) + LeI32(m.kind) + Sized(m.title);
    // In the titles-only form a record ends after its title, without empty lengths for the other
    // two texts.
    if (!titles_only) s += Sized(m.content) + Sized(m.source);
  }
  return s;
}

std::string InfoScript::RankingBody(int32_t kind, int32_t total,
                                    const std::vector<std::pair<int32_t, int16_t>>& rows) {
  // total is the caller's figure and need not equal the number of rows sent. The cast below keeps
  // a negative value's bits: -1 goes out as 0xFFFF.
  std::string s = LeI32(kind) + LeI32(total) + LeI32(static_cast<int32_t>(rows.size()));
  for (const auto& [code, value] : rows) s += LeI32(code) + Le16(static_cast<uint16_t>(value));
  return s;
}

std::string InfoScript::MinSignBody(const std::vector<std::array<int32_t, 4>>& signs) {
  std::string s = LeI32(static_cast<int32_t>(signs.size()));
  for (const auto& r : signs) {
    for (int32_t v : r) s += LeI32(v);
  }
  return s;
}

std::string InfoScript::LevelSignalBody(const std::vector<std::array<int32_t, 5>>& signals) {
  std::string s = LeI32(static_cast<int32_t>(signals.size()));
  for (const auto& r : signals) {
    for (int32_t v : r) s += LeI32(v);
  }
  return s;
}

std::string InfoScript::UpDownBody(const std::array<int32_t, 6>& counts) {
  std::string s;
  // No count goes first: the body is always six numbers, 24 bytes.
  for (int32_t v : counts) s += LeI32(v);
  return s;
}

std::string InfoScript::ListVersionBody(uint8_t kind, int32_t version) {
  // Three zero bytes after the kind put the version at offset 4.
  return std::string(1, static_cast<char>(kind)) + std::string(3, '\0') + LeI32(version);
}

std::string InfoScript::VersionListBody(uint8_t kind, const std::string& sound, const std::string& logo,
                                        const std::vector<std::pair<std::string, uint16_t>>& rows) {
  // The head takes 4 + 4 + 4 + 255 + 255 = 522 bytes and each row 255 + 2 + 2 = 259, so two rows
  // make 1040.
  std::string s = std::string(1, static_cast<char>(kind)) + std::string(3, '\0') +
                  LeI32(static_cast<int32_t>(rows.size())) + LeI32(2) + Fixed(sound, 255) + Fixed(logo, 255);
  for (const auto& [name, version] : rows) s += Fixed(Utf8ToGbk(name), 255) + Le16(version) + Le16(0);
  return s;
}

std::string InfoScript::SoftwareFileBody(const std::string& name, const std::string& data) {
  // Only the name is converted; the data goes out byte for byte from offset 259.
  return Fixed(Utf8ToGbk(name), 255) + LeI32(static_cast<int32_t>(data.size())) + data;
}

std::string InfoScript::NewsBody(int32_t kind, const std::vector<std::pair<int32_t, double>>& items, char fill) {
  std::string s = LeI32(kind) + LeI32(static_cast<int32_t>(items.size()));
  // An item is 4 + 50 + 8 = 62 bytes. The title field is filled to its full width, so with a
  // non-zero fill a reader must stop at 50 by itself.
  for (const auto& [id, when] : items) s += LeI32(id) + std::string(50, fill) + F64(when);
  return s;
}

std::string InfoScript::TitledNewsBody(int32_t kind, const std::vector<InfoNews>& items) {
  std::string s = LeI32(kind) + LeI32(static_cast<int32_t>(items.size()));
  for (const InfoNews& n : items) s += LeI32(n.id) + Fixed(Utf8ToGbk(n.title), 50) + F64(n.date_time);
  return s;
}

std::string InfoScript::StockNewsBody(int32_t code, int32_t kind, const std::vector<std::pair<int32_t, double>>& items) {
  std::string s = LeI32(code) + LeI32(kind) + LeI32(static_cast<int32_t>(items.size()));
  // The four bytes after the time make each item 66 bytes, so a reader stepping by 62 would lose
  // its place from the second item on.
  for (const auto& [id, when] : items) s += LeI32(id) + std::string(50, 's') + F64(when) + "TAIL";
  return s;
}

}  // namespace qa::test
