#include "web/multipart.h"

#include "core/text.h"

namespace quenta::service {

namespace {

constexpr std::size_t kMaxParts = 32;
constexpr std::size_t kMaxBoundary = 70;
constexpr std::size_t kMaxHeaderBlock = 8 * 1024;

Failure Malformed(std::string why) { return {400, "malformed multipart form: " + std::move(why)}; }

std::string_view TrimSpaces(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// A header parameter value: a quoted string (taken up to the next quote, as browsers escape
// quotes in names themselves) or a token up to ';'. Moves `text` past it.
std::string_view TakeValue(std::string_view& text) {
  if (!text.empty() && text.front() == '"') {
    const std::size_t close = text.find('"', 1);
    if (close == std::string_view::npos) {
      const std::string_view value = text.substr(1);
      text = {};
      return value;
    }
    const std::string_view value = text.substr(1, close - 1);
    text.remove_prefix(close + 1);
    return value;
  }
  const std::size_t end = text.find(';');
  const std::string_view value = TrimSpaces(text.substr(0, end));
  text = end == std::string_view::npos ? std::string_view() : text.substr(end);
  return value;
}

// "form-data; name=\"x\"; filename=\"y\"" into the part; false when it is not form-data with a name.
bool ReadDisposition(std::string_view value, FormPart& part) {
  const std::size_t semicolon = value.find(';');
  if (!quenta::EqualsIgnoreAsciiCase(TrimSpaces(value.substr(0, semicolon)), "form-data")) return false;
  bool named = false;
  value = semicolon == std::string_view::npos ? std::string_view() : value.substr(semicolon);
  while (!value.empty()) {
    value.remove_prefix(1);  // the ';'
    value = TrimSpaces(value);
    const std::size_t equals = value.find('=');
    if (equals == std::string_view::npos) break;
    const std::string parameter = quenta::AsciiLower(TrimSpaces(value.substr(0, equals)));
    value.remove_prefix(equals + 1);
    value = TrimSpaces(value);
    const std::string_view parameter_value = TakeValue(value);
    if (parameter == "name") {
      part.name = std::string(parameter_value);
      named = true;
    } else if (parameter == "filename") {
      part.filename = std::string(parameter_value);
    }
    const std::size_t next = value.find(';');
    value = next == std::string_view::npos ? std::string_view() : value.substr(next);
  }
  return named;
}

// The header lines of one part (each ended by CR LF, the block by an empty line).
bool ReadHeaders(std::string_view block, FormPart& part) {
  bool disposed = false;
  while (!block.empty()) {
    const std::size_t end = block.find("\r\n");
    const std::string_view line = block.substr(0, end);
    block = end == std::string_view::npos ? std::string_view() : block.substr(end + 2);
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return false;
    const std::string_view name = TrimSpaces(line.substr(0, colon));
    const std::string_view value = TrimSpaces(line.substr(colon + 1));
    if (quenta::EqualsIgnoreAsciiCase(name, "Content-Disposition")) {
      if (!ReadDisposition(value, part)) return false;
      disposed = true;
    } else if (quenta::EqualsIgnoreAsciiCase(name, "Content-Type")) {
      part.content_type = std::string(value);
    }
  }
  return disposed;
}

// A boundary line found in a body: where its delimiter starts, where the next part begins, and
// whether it is the closing one ("--" right after the boundary).
struct BoundaryLine {
  std::size_t start = 0;
  std::size_t next = 0;
  bool closing = false;
};

// The next delimiter at or after `from` that really ends a line: followed by "--", or by blanks and
// a line end. Anything else ("--b" inside "--bc") is content.
std::optional<BoundaryLine> NextBoundaryLine(std::string_view body, std::size_t from, std::string_view delimiter) {
  while (true) {
    const std::size_t start = body.find(delimiter, from);
    if (start == std::string_view::npos) return std::nullopt;
    std::size_t after = start + delimiter.size();
    if (body.substr(after).starts_with("--")) return BoundaryLine{start, after + 2, true};
    while (after < body.size() && (body[after] == ' ' || body[after] == '\t')) ++after;
    if (body.substr(after).starts_with("\r\n")) return BoundaryLine{start, after + 2, false};
    from = start + 1;
  }
}

}  // namespace

std::optional<std::string> MultipartBoundary(std::string_view content_type) {
  const std::size_t semicolon = content_type.find(';');
  if (!quenta::EqualsIgnoreAsciiCase(TrimSpaces(content_type.substr(0, semicolon)), "multipart/form-data") ||
      semicolon == std::string_view::npos) {
    return std::nullopt;
  }
  std::string_view rest = content_type.substr(semicolon);
  while (!rest.empty()) {
    rest.remove_prefix(1);
    rest = TrimSpaces(rest);
    const std::size_t equals = rest.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    const bool is_boundary = quenta::EqualsIgnoreAsciiCase(TrimSpaces(rest.substr(0, equals)), "boundary");
    rest.remove_prefix(equals + 1);
    rest = TrimSpaces(rest);
    const std::string_view value = TakeValue(rest);
    if (is_boundary) {
      if (value.empty() || value.size() > kMaxBoundary) return std::nullopt;
      return std::string(value);
    }
    const std::size_t next = rest.find(';');
    rest = next == std::string_view::npos ? std::string_view() : rest.substr(next);
  }
  return std::nullopt;
}

Result<std::vector<FormPart>> ParseMultipart(std::string_view body, std::string_view boundary) {
  if (boundary.empty()) return Malformed("no boundary");
  const std::string delimiter = "\r\n--" + std::string(boundary);

  // The first boundary may open the body itself, without the line end before it.
  auto line = NextBoundaryLine(body, 0, std::string_view(delimiter).substr(2));
  if (!line || line->start != 0) line = NextBoundaryLine(body, 0, delimiter);
  std::vector<FormPart> parts;
  while (true) {
    if (!line) return Malformed(parts.empty() ? "no boundary" : "no closing boundary");
    if (line->closing) return parts;
    if (parts.size() == kMaxParts) return Malformed("too many parts");

    std::string_view rest = body.substr(line->next);
    FormPart part;
    std::string_view block;
    if (rest.starts_with("\r\n")) {
      rest.remove_prefix(2);
    } else {
      const std::size_t end = rest.find("\r\n\r\n");
      if (end == std::string_view::npos || end > kMaxHeaderBlock) return Malformed("unended part headers");
      block = rest.substr(0, end);
      rest.remove_prefix(end + 4);
    }
    if (!ReadHeaders(block, part)) return Malformed("a part without a form-data name");

    const std::size_t content_start = static_cast<std::size_t>(rest.data() - body.data());
    line = NextBoundaryLine(body, content_start, delimiter);
    if (line) part.content = body.substr(content_start, line->start - content_start);
    parts.push_back(std::move(part));
  }
}

const FormPart* FindPart(const std::vector<FormPart>& parts, std::string_view name) {
  for (const FormPart& part : parts) {
    if (part.name == name) return &part;
  }
  return nullptr;
}

}  // namespace quenta::service
