#include "recording_clipboard.h"

#include <memory>

#include "base/failure.h"
#include "transfer/clipboard_api.h"

namespace nuvo::recording {
namespace {

Script TheScript;
Log TheLog;
std::unique_ptr<std::string> Block;  // the one block the stand-in hands out
std::unique_ptr<std::string> Item;   // the clipboard's CF_TEXT item, for reading
int WindowToken;

}  // namespace

void Reset(const Script& script) {
    TheScript = script;
    TheLog = Log{};
    Block.reset();
    Item.reset();
    if (script.textItem) {
        Item = std::make_unique<std::string>(*script.textItem);
    }
}

const Log& Recorded() { return TheLog; }

void Note(const std::string& step) { TheLog.calls.push_back(step); }

const char* ItemBytes() { return Item ? Item->data() : nullptr; }

}  // namespace nuvo::recording

namespace nuvo::sys {

using namespace nuvo::recording;

Handle CreateOwnerWindow() {
    TheLog.calls.push_back("CreateOwnerWindow");
    if (TheScript.createWindowFails) {
        return nullptr;
    }
    ++TheLog.liveWindows;
    return &WindowToken;
}

void DestroyOwnerWindow(Handle window) {
    TheLog.calls.push_back(window == &WindowToken ? "DestroyOwnerWindow" : "DestroyOwnerWindow ?");
    --TheLog.liveWindows;
}

bool OpenClipboard(Handle owner) {
    TheLog.calls.push_back(owner == &WindowToken ? "OpenClipboard" : "OpenClipboard ?");
    return !TheScript.openFails;
}

void CloseClipboard() { TheLog.calls.push_back("CloseClipboard"); }

void EmptyClipboard() {
    TheLog.calls.push_back("EmptyClipboard");
    if (TheScript.emptyRaises) {
        RaiseInOutError(999, nullptr);
    }
}

bool SetClipboardData(unsigned format, Handle block) {
    TheLog.calls.push_back("SetClipboardData " + std::to_string(format));
    if (TheScript.setDataFails || (format == kLocaleFormat && TheScript.localeRefused)) {
        return false;
    }
    if (block == Block.get()) {
        (format == kTextFormat ? TheLog.blockBytes : TheLog.localeBytes) = *Block;
        --TheLog.liveBlocks;
    }
    return true;
}

Handle GetClipboardData(unsigned format) {
    TheLog.calls.push_back("GetClipboardData " + std::to_string(format));
    return format == kTextFormat ? Item.get() : nullptr;
}

unsigned SystemLocale() { return kSystemLocale; }

Handle GlobalAlloc(std::size_t size) {
    TheLog.calls.push_back("GlobalAlloc " + std::to_string(size));
    if (TheScript.allocFails) {
        return nullptr;
    }
    Block = std::make_unique<std::string>(size, '\xEE');
    ++TheLog.liveBlocks;
    return Block.get();
}

void* GlobalLock(Handle block) {
    TheLog.calls.push_back("GlobalLock");
    return TheScript.lockFails ? nullptr : static_cast<std::string*>(block)->data();
}

void GlobalUnlock(Handle) { TheLog.calls.push_back("GlobalUnlock"); }

void GlobalFree(Handle block) {
    TheLog.calls.push_back("GlobalFree");
    if (block == Block.get()) {
        --TheLog.liveBlocks;
    }
}

std::size_t GlobalSize(Handle block) {
    TheLog.calls.push_back("GlobalSize");
    return static_cast<std::string*>(block)->size();
}

}  // namespace nuvo::sys
