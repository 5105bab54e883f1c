// Machines the tests and benchmarks set up beside the shipped ones.
#pragma once

#include <cstdint>
#include <utility>

#include "pc/card.h"
#include "pc/machine.h"

namespace test_setups {

// A machine with `card`, on the virtual clock, logging every BIOS and DOS call.
inline pc::MachineConfig logging_config(pc::Card card) {
  pc::MachineConfig config;
  config.card = std::move(card);
  config.virtual_clock = true;
  config.log_calls = true;
  return config;
}

// The default card with every mode's window granularity set to `kb`.
inline pc::Card card_with_granularity(uint16_t kb) {
  pc::Card card = pc::default_vesa_card();
  for (auto& [mode, record] : card.mode_records) pc::set_record_word(record, pc::mode_info::kWinGranularity, kb);
  return card;
}

}  // namespace test_setups
