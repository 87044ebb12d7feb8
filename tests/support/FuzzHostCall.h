// One host call around one fuzz input: a simulated host with a per-call context current while the input is
// handled. An input that leaves a host ledger unbalanced (a leaked handle or lock) aborts, so libFuzzer keeps it.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <string>

#include "SimHost.h"
#include "aeLibInit.h"

template <class Body>
void runInHostCall(Body&& body) {
  static tsyhost::SimHost host;
  PF_InData in_data = host.makeInData();
  {
    aeLibInit context(PF_Cmd_SEQUENCE_SETUP, 7, &in_data);
    body();
  }
  const std::string report = host.ledgerReport();
  if (!report.empty()) {
    std::fprintf(stderr, "host ledger out of balance: %s\n", report.c_str());
    std::abort();
  }
}
