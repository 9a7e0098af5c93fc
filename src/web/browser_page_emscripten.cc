/*
 * Carries the PageHost calls across to `Module.host` in the page's script. Byte strings go out as
 * a pointer and a size; they come in through `Module.vmSlot`, where one call fills the slot and
 * returns its length and TakeSlot then copies the bytes out. Lists cross one entry at a time,
 * through `Module.vmFiles` on the way in and `Module.vmEnded` on the way out. The functions made
 * with EM_ASYNC_JS await a promise, and their C++ caller stays suspended until it resolves.
 */
#include <emscripten.h>

#include "text/characters.h"
#include "web/browser_page.h"

namespace {

// Byte strings cross from the page through one slot: the script keeps the
// bytes, the game asks for their length and then copies them.
// clang-format off
EM_JS(void, vm_write, (const char* data, int size), {
  Module.host.write(HEAPU8.slice(data, data + size));
});
// `slice` gives the page its own copy. A view into HEAPU8 would change under the page when the
// game reuses the memory, and would become useless if the memory grew.
EM_JS(void, vm_write_text, (const char* data, int size), {
  Module.host.writeText(HEAPU8.slice(data, data + size));
});
EM_JS(void, vm_awaiting, (int key), { Module.host.awaiting(key ? 'key' : 'line'); });
EM_JS(int, vm_take_byte, (), { return Module.host.takeByte(); });
EM_JS(int, vm_key_waiting, (), { return Module.host.keyWaiting() ? 1 : 0; });
EM_ASYNC_JS(int, vm_wait_byte, (int timeout_ms), {
  return await Module.host.waitByte(timeout_ms);
});
EM_JS(int, vm_stopping, (), { return Module.host.stopping() ? 1 : 0; });
EM_ASYNC_JS(void, vm_sleep, (double ms), { await Module.host.sleep(ms); });
EM_ASYNC_JS(void, vm_tone, (int hertz, double ms), { await Module.host.tone(hertz, ms); });
// `out` is a byte address while HEAP32 counts 4-byte integers, hence the shift: address 1024 is
// index 256. getMonth counts from 0, so 1 is added; getDay gives 0 for Sunday. The order must stay
// that of the fields Now() fills in.
EM_JS(void, vm_now, (int* out), {
  const d = new Date();
  const fields = [d.getFullYear(), d.getMonth() + 1, d.getDate(), d.getDay(),
                  d.getHours(), d.getMinutes(), d.getSeconds()];
  for (let i = 0; i < fields.length; ++i) HEAP32[(out >> 2) + i] = fields[i];
});
// Encoded before it is measured, because the caller needs the length in bytes: "é" is one
// character in the script but two bytes here.
EM_JS(int, vm_slot_args, (), {
  Module.vmSlot = new TextEncoder().encode(Module.host.args());
  return Module.vmSlot.length;
});
// Waits for the page once and keeps the list, so that vm_slot_file can then pick entries from it
// without waiting.
EM_ASYNC_JS(int, vm_file_count, (), {
  Module.vmFiles = await Module.host.files();
  return Module.vmFiles.length;
});
// `part` is 0 for the name and 1 for the content. Filling the slot replaces whatever it held.
EM_JS(int, vm_slot_file, (int index, int part), {
  Module.vmSlot = Module.vmFiles[index][part];
  return Module.vmSlot.length;
});
// Writes the slot's full length at `out`, which must have room for it, and empties the slot: each
// fill can be copied once.
EM_JS(void, vm_slot_copy, (char* out), {
  HEAPU8.set(Module.vmSlot, out);
  Module.vmSlot = null;
});
EM_JS(void, vm_store, (const char* name, int name_size, const char* data, int data_size), {
  Module.host.store(HEAPU8.slice(name, name + name_size), HEAPU8.slice(data, data + data_size));
});
EM_JS(void, vm_forget, (const char* name, int name_size), {
  Module.host.forget(HEAPU8.slice(name, name + name_size));
});
// The list for the page is built by one begin, an add for each file and one done, which hands it
// over. Without the begin there is no array to add to.
EM_JS(void, vm_ended_begin, (), { Module.vmEnded = []; });
EM_JS(void, vm_ended_add, (const char* name, int name_size, const char* data, int data_size), {
  Module.vmEnded.push([HEAPU8.slice(name, name + name_size), HEAPU8.slice(data, data + data_size)]);
});
EM_JS(void, vm_ended_done, (), {
  Module.host.ended(Module.vmEnded);
  Module.vmEnded = null;
});
EM_JS(void, vm_report_failure, (const char* text, int size), {
  Module.host.reportFailure(UTF8ToString(text, size));
});
EM_JS(void, vm_first_prompt, (), { Module.host.firstPrompt(); });
EM_JS(void, vm_run_ended, (int code), { Module.host.runEnded(code); });
EM_ASYNC_JS(void, vm_wait_next_run, (), { await Module.host.waitNextRun(); });
// clang-format on

std::string TakeSlot(int size) {
  // `size` must be the length returned by the call that just filled the slot, since vm_slot_copy
  // takes no size of its own. An empty string needs no copy.
  std::string bytes(static_cast<std::size_t>(size), '\0');
  if (size > 0) vm_slot_copy(bytes.data());
  return bytes;
}

// Dividing as a double keeps the fraction: 1500 microseconds become 1.5 ms, not 1.
double Milliseconds(std::chrono::microseconds duration) {
  return static_cast<double>(duration.count()) / 1000.0;
}

}  // namespace

namespace vellumark::web {

void BrowserPage::Write(std::string_view bytes) {
  vm_write(bytes.data(), static_cast<int>(bytes.size()));
}
void BrowserPage::WriteText(std::string_view utf8) {
  vm_write_text(utf8.data(), static_cast<int>(utf8.size()));
}

void BrowserPage::Awaiting(Wait what) { vm_awaiting(what == Wait::kKey ? 1 : 0); }

int BrowserPage::TakeByte() { return vm_take_byte(); }
bool BrowserPage::KeyWaiting() { return vm_key_waiting() != 0; }
int BrowserPage::WaitByte(int timeout_ms) { return vm_wait_byte(timeout_ms); }
bool BrowserPage::Stopping() { return vm_stopping() != 0; }
void BrowserPage::Sleep(std::chrono::microseconds duration) { vm_sleep(Milliseconds(duration)); }
void BrowserPage::Tone(int hertz, std::chrono::microseconds duration) {
  vm_tone(hertz, Milliseconds(duration));
}

LocalTime BrowserPage::Now() {
  int f[7] = {};
  vm_now(f);
  return LocalTime{f[0], f[1], f[2], f[3], f[4], f[5], f[6]};
}

std::string BrowserPage::Args() { return TakeSlot(vm_slot_args()); }

PageFiles BrowserPage::Files() {
  PageFiles files;
  const int count = vm_file_count();
  for (int i = 0; i < count; ++i) {
    // Name and content share the one slot, so the name has to be taken out before the content is
    // put in.
    std::string name = TakeSlot(vm_slot_file(i, 0));
    std::string content = TakeSlot(vm_slot_file(i, 1));
    files.emplace_back(std::move(name), std::move(content));
  }
  return files;
}

void BrowserPage::Store(const std::string& name, std::string_view content) {
  vm_store(name.data(), static_cast<int>(name.size()), content.data(),
           static_cast<int>(content.size()));
}

void BrowserPage::Forget(const std::string& name) {
  vm_forget(name.data(), static_cast<int>(name.size()));
}

void BrowserPage::Ended(const PageFiles& changed) {
  vm_ended_begin();
  for (const auto& [name, content] : changed) {
    vm_ended_add(name.data(), static_cast<int>(name.size()), content.data(),
                 static_cast<int>(content.size()));
  }
  vm_ended_done();
}

void BrowserPage::ReportFailure(std::string_view text) {
  const std::string utf8 = ShownText(text);
  vm_report_failure(utf8.data(), static_cast<int>(utf8.size()));
}

void BrowserPage::FirstPrompt() { vm_first_prompt(); }
void BrowserPage::RunEnded(int exit_code) { vm_run_ended(exit_code); }
void BrowserPage::WaitNextRun() { vm_wait_next_run(); }

}  // namespace vellumark::web
