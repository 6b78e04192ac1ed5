#include "tradelist/HtmlTables.h"

#include <gumbo.h>

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <system_error>

namespace quorvan {
namespace {

// Every block gumbo takes, in one list that the destructor frees at once.
// gumbo_destroy_output frees the tree by recursion, which a page of a
// million unclosed elements (a few megabytes) takes past the end of the
// stack; this frees it in one loop instead.
class TGumboMemory {
public:
  TGumboMemory() = default;
  TGumboMemory(const TGumboMemory&) = delete;
  TGumboMemory& operator=(const TGumboMemory&) = delete;
  ~TGumboMemory() {
    while (first_ != nullptr) {
      TBlock* next = first_->Next;
      ::operator delete(first_);
      first_ = next;
    }
  }

  // The options gumbo parses with. No parse errors are kept: the tables are
  // read as a browser shows them, and gumbo copies the stack of open
  // elements into every error, which makes a page of unclosed elements take
  // memory by the square of its length.
  [[nodiscard]] GumboOptions Options() {
    GumboOptions options = kGumboDefaultOptions;
    options.allocator = &Allocate;
    options.deallocator = &Release;
    options.userdata = this;
    options.max_errors = 0;
    return options;
  }

private:
  struct alignas(std::max_align_t) TBlock {
    TBlock* Previous;
    TBlock* Next;
  };

  static void* Allocate(void* self, std::size_t size) {
    auto* memory = static_cast<TGumboMemory*>(self);
    // gumbo does not check for a null block: running out of memory ends
    // the program here rather than at a write through null inside it.
    void* raw = size <= SIZE_MAX - sizeof(TBlock) ? ::operator new(sizeof(TBlock) + size, std::nothrow) : nullptr;
    if (raw == nullptr) std::abort();
    auto* block = static_cast<TBlock*>(raw);
    block->Previous = nullptr;
    block->Next = memory->first_;
    if (memory->first_ != nullptr) memory->first_->Previous = block;
    memory->first_ = block;
    return block + 1;
  }

  static void Release(void* self, void* pointer) {
    if (pointer == nullptr) return;
    auto* memory = static_cast<TGumboMemory*>(self);
    TBlock* block = static_cast<TBlock*>(pointer) - 1;
    if (block->Previous != nullptr) {
      block->Previous->Next = block->Next;
    } else {
      memory->first_ = block->Next;
    }
    if (block->Next != nullptr) block->Next->Previous = block->Previous;
    ::operator delete(block);
  }

  TBlock* first_ = nullptr;
};

constexpr std::size_t kNoTable = static_cast<std::size_t>(-1);

bool IsAsciiWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

// An element of the HTML namespace: a <table> inside <svg> is no table.
bool IsHtml(const GumboNode* node, GumboTag tag) {
  return node->type == GUMBO_NODE_ELEMENT && node->v.element.tag == tag &&
         node->v.element.tag_namespace == GUMBO_NAMESPACE_HTML;
}

bool IsCell(const GumboNode* node) { return IsHtml(node, GUMBO_TAG_TD) || IsHtml(node, GUMBO_TAG_TH); }

// Elements whose content a browser does not show as text.
bool HidesItsText(const GumboNode* node) {
  return IsHtml(node, GUMBO_TAG_SCRIPT) || IsHtml(node, GUMBO_TAG_STYLE) || IsHtml(node, GUMBO_TAG_TABLE);
}

const GumboNode* ChildOf(const GumboVector& children, unsigned int i) {
  return static_cast<const GumboNode*>(children.data[i]);
}

// Runs of ASCII white space as one blank, none at either end.
std::string Collapsed(std::string_view raw) {
  std::string text;
  text.reserve(raw.size());
  bool blank = false;
  for (const char c : raw) {
    if (IsAsciiWhiteSpace(c)) {
      blank = !text.empty();
      continue;
    }
    if (blank) text += ' ';
    blank = false;
    text += c;
  }
  return text;
}

// The cell's text nodes in document order, a <br> as a blank; a walk with a
// stack of its own, since a hostile page nests elements without end.
std::string CellText(const GumboNode* cell) {
  std::string raw;
  std::vector<const GumboNode*> pending{cell};
  while (!pending.empty()) {
    const GumboNode* node = pending.back();
    pending.pop_back();
    switch (node->type) {
      case GUMBO_NODE_TEXT:
      case GUMBO_NODE_CDATA:
      case GUMBO_NODE_WHITESPACE:
        raw += node->v.text.text;
        break;
      case GUMBO_NODE_ELEMENT: {
        if (IsHtml(node, GUMBO_TAG_BR)) raw += ' ';
        if (node != cell && HidesItsText(node)) break;
        const GumboVector& children = node->v.element.children;
        for (unsigned int i = children.length; i > 0; --i) pending.push_back(ChildOf(children, i - 1));
        break;
      }
      case GUMBO_NODE_DOCUMENT:
      case GUMBO_NODE_COMMENT:
      case GUMBO_NODE_TEMPLATE:
        break;
    }
  }
  return Collapsed(raw);
}

// The columns a cell spans: colspan as HTML reads a number (leading blanks,
// an optional "+", the digits that follow, "2px" spanning two), 1 when it
// is missing or no number, and at most 1000 as browsers bound it.
std::size_t ColumnsSpanned(const GumboNode* cell) {
  constexpr unsigned long long kMostColumns = 1000;
  const GumboAttribute* colspan = gumbo_get_attribute(&cell->v.element.attributes, "colspan");
  if (colspan == nullptr) return 1;
  std::string_view value = colspan->value;
  while (!value.empty() && IsAsciiWhiteSpace(value.front())) value.remove_prefix(1);
  if (value.starts_with('+')) value.remove_prefix(1);
  unsigned long long columns = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), columns);
  if (error == std::errc::result_out_of_range) return kMostColumns;
  if (error != std::errc{} || columns == 0) return 1;
  return static_cast<std::size_t>(std::min(columns, kMostColumns));
}

THtmlRow ReadRow(const GumboNode* tr) {
  THtmlRow row;
  row.Line = tr->v.element.start_pos.line;
  const bool implied = tr->v.element.original_tag.length == 0;
  const GumboVector& children = tr->v.element.children;
  for (unsigned int i = 0; i < children.length; ++i) {
    const GumboNode* child = ChildOf(children, i);
    if (!IsCell(child)) continue;
    if (implied && row.Cells.empty()) row.Line = child->v.element.start_pos.line;
    row.Cells.push_back(CellText(child));
    const std::size_t spanned = ColumnsSpanned(child);
    row.Cells.resize(row.Cells.size() + spanned - 1);
    row.JoinsCells = row.JoinsCells || spanned > 1;
  }
  return row;
}

}  // namespace

std::vector<THtmlTable> ReadHtmlTables(std::string_view html) {
  if (html.size() > kMaxHtmlBytes) throw std::length_error("an HTML page longer than kMaxHtmlBytes");
  // The tree lives in `memory` and goes with it: gumbo_destroy_output is
  // not called.
  TGumboMemory memory;
  const GumboOptions options = memory.Options();
  // An empty view may hold no pointer; gumbo is handed one either way.
  const char* bytes = html.empty() ? "" : html.data();
  const GumboOutput* output = gumbo_parse_with_options(&options, bytes, html.size());

  // Depth first in document order, each node with the index of the table
  // nearest around it. Tables are held by index, as the list grows.
  std::vector<THtmlTable> tables;
  struct TPending {
    const GumboNode* Node;
    std::size_t Table;
  };
  std::vector<TPending> pending{{output->document, kNoTable}};
  while (!pending.empty()) {
    const auto [node, outer] = pending.back();
    pending.pop_back();
    std::size_t table = outer;
    const GumboVector* children = nullptr;
    switch (node->type) {
      case GUMBO_NODE_DOCUMENT:
        children = &node->v.document.children;
        break;
      case GUMBO_NODE_ELEMENT:
        children = &node->v.element.children;
        if (IsHtml(node, GUMBO_TAG_TABLE)) {
          tables.emplace_back();
          table = tables.size() - 1;
        } else if (IsHtml(node, GUMBO_TAG_TR) && table != kNoTable) {
          tables[table].push_back(ReadRow(node));
        }
        break;
      case GUMBO_NODE_TEXT:
      case GUMBO_NODE_CDATA:
      case GUMBO_NODE_COMMENT:
      case GUMBO_NODE_WHITESPACE:
      case GUMBO_NODE_TEMPLATE:  // inert until a script copies it out
        break;
    }
    if (children == nullptr) continue;
    for (unsigned int i = children->length; i > 0; --i) pending.push_back({ChildOf(*children, i - 1), table});
  }
  return tables;
}

bool LooksLikeHtml(std::string_view start) {
  if (start.starts_with("\xEF\xBB\xBF")) start.remove_prefix(3);
  while (!start.empty() && IsAsciiWhiteSpace(start.front())) start.remove_prefix(1);
  return start.starts_with('<');
}

}  // namespace quorvan
