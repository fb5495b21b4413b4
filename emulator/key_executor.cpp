// The key executor: gates, key sounds, dispatch through the key code table, and the common exit.
#include <string>

#include "emulator/emulator.h"
#include "emulator/key_codes.h"

// Every key code the executor acts on, in dispatch order; a code found in no row is refused with a
// beep. Rows with the lock gate end at once, without effect, while the keyboard is locked.
const Emulator::KeyBranch Emulator::kKeyCodeTable[] = {
    {"\x0F", false, &Emulator::ConfigurationDialog},
    {"=", false, &Emulator::OpenMenu},
    {"&", false, &Emulator::CloseMenu},
    {";", false, &Emulator::CardSlot},
    {"@", false, &Emulator::MemoryView},
    {"\\", false, &Emulator::HelpViewer},
    {"#", false, &Emulator::ViewCardIndex},
    {"$", false, &Emulator::TapeFilesKey},
    {"\x9C", false, &Emulator::FreshTapeKey},
    {"\xF5", false, &Emulator::TimerResetKey},
    {"d", false, &Emulator::WheelDown},
    {"u", false, &Emulator::WheelUp},
    {"O", false, &Emulator::PowerOff},
    {"r", false, &Emulator::RecordProgramKey},
    {"p", false, &Emulator::PrintProgramKey},
    {"k", false, &Emulator::LockKey},
    {"t", false, &Emulator::GeneralReset},
    {"0123456789.Nb", true, &Emulator::EntryKey},
    {"ABCDEFR", true, &Emulator::RegisterKey},
    {"S", true, &Emulator::StartStopKey},
    {"VWYZ", true, &Emulator::JumpKey},
    {"/", true, &Emulator::SlashKey},
    {"\x04", true, &Emulator::PrintKey},
    {"*", true, &Emulator::ClearRegisterKey},
    {"\x19", true, &Emulator::RegisterToAKey},
    {"\x18", true, &Emulator::StoreKey},
    {"\x17", true, &Emulator::ExchangeKey},
    {"L", true, &Emulator::ClearKey},
    {"+", true, &Emulator::AdditionHandler},
    {"-", true, &Emulator::SubtractionHandler},
    {"x", true, &Emulator::MultiplicationHandler},
    {"\xF6", true, &Emulator::DivisionHandler},
    {"\xFB", true, &Emulator::SquareRootHandler},
    {"a", false, &Emulator::PrintPendingInstruction},
    {"M", false, &Emulator::NoOperation},
};

namespace {

// A code belongs to a sound set when it occurs in it as a substring, so "" belongs to every set.
bool InSoundSet(std::string_view set, const std::string& code) {
  return set.find(code) != std::string_view::npos;
}

}  // namespace

void Emulator::ExecuteKey(std::string_view code) {
  machine_.KeyCode = std::string(code);
  KeyExecutor();
}

void Emulator::KeyExecutor() {
  Machine& m = machine_;

  // Power-on gate: until the first "t" no key acts; that "t" only switches the lamps.
  if (m.ResetPending != kFalse) {
    if (m.KeyCode == "t") {
      ErrorLamp(false);
      ReadyLamp(true);
      m.ResetPending = kFalse;
      BusyWait(0.4f);
      if (m.SoundEnabled != kFalse) PlaySoundOrBeep("resetKey.wav", false);
    }
    return;
  }

  m.KeyboardUnlocked = m.KeyboardLock == "UNLOCK" ? kTrue : kFalse;
  m.RecordProgramOn = m.RecordProgramSwitch == "ON" ? kTrue : kFalse;
  m.PrintProgramOn = m.PrintProgramSwitch == "ON" ? kTrue : kFalse;

  if (m.ErrorState != 0 && m.KeyCode != "L" && m.KeyCode != "t" && m.KeyCode != "O") {
    host_.Beep();
    return;
  }

  if (m.SoundEnabled != kFalse && m.Running == kFalse) KeySounds();

  const KeyBranch* match = nullptr;
  if (!m.KeyCode.empty()) {
    for (const KeyBranch& row : kKeyCodeTable) {
      if (row.codes.find(m.KeyCode[0]) != std::string_view::npos) {
        match = &row;
        break;
      }
    }
  }
  if (match == nullptr) {
    host_.Beep();
  } else if (!match->lock_gate || m.KeyboardUnlocked != kFalse) {
    (this->*match->branch)();
  }

  if (ended_) return;
  if (m.Running != kTrue) BusyWait(0.4f);
}

void Emulator::KeySounds() {
  if (InSoundSet(kResetSoundCodes, machine_.KeyCode)) PlaySoundOrBeep("resetKey.wav", false);
  if (InSoundSet(std::string_view(kKeySoundCodes, sizeof kKeySoundCodes - 1), machine_.KeyCode)) {
    PlaySoundOrBeep("keyboardKey.wav", true);
  }
}

void Emulator::PlaySoundOrBeep(std::string_view file, bool full_volume) {
  machine_.SoundHandle = static_cast<int32_t>(host_.SoundOpen(file, "sync,vol"));
  if (machine_.SoundHandle == 0) {
    host_.Beep();
    return;
  }
  if (full_volume) host_.SoundVolume(machine_.SoundHandle, 1.0);
  host_.SoundPlay(machine_.SoundHandle);
  host_.Delay(0.1);
  host_.SoundClose(machine_.SoundHandle);
}

void Emulator::PrintPendingInstruction() {
  SetTapeLine(machine_.PendingInstruction);
  PrintTapeLine(machine_.TapeLine, 0, 0);
}

void Emulator::NoOperation() {}
