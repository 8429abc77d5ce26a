#pragma once
// The ECU types a survey of every page runs on: each supported type on which
// the rules of the window's pages show the tab of some page it surveys, for
// some state of the ECU. A page that only one type shows is surveyed on that
// type.
#include "config/layout/ConfigWindowRules.h"
#include "product/constants/BuildConstants.h"

#include <functional>
#include <vector>

namespace pagetest {

// The states the page rules can meet on an ECU of that type: every
// combination of the flags and of the values they read.
inline std::vector<cfgwin::EcuState> StatesOfType(int type)
{
    std::vector<cfgwin::EcuState> states;
    for (unsigned flags = 0; flags < (1u << 6); ++flags)
        for (int tipoCommutazione = 0; tipoCommutazione <= 2; ++tipoCommutazione)
            for (int item15 = 0; item15 <= 3; ++item15)
                states.push_back({.type = type,
                                  .gasOnly = (flags & 1u) != 0,
                                  .hasCustomerCode = (flags & 2u) != 0,
                                  .has2332 = (flags & 4u) != 0,
                                  .has8127 = (flags & 8u) != 0,
                                  .hasVariatorMap = (flags & 16u) != 0,
                                  .tipoCommutazione = tipoCommutazione,
                                  .item15 = item15,
                                  .ritornoChecked = (flags & 32u) != 0});
    return states;
}

// The supported types, in code order, on which some page that `surveyed`
// takes shows its tab.
inline std::vector<int> TypesShowingPages(const std::function<bool(int page)>& surveyed)
{
    std::vector<int> types;
    for (const qz::EcuTypeInfo& type : qz::EcuTypes()) {
        if (!type.supported)
            continue;
        bool shows = false;
        for (const cfgwin::EcuState& state : StatesOfType(type.code))
            for (const cfgwin::PageRow& row : cfgwin::Pages())
                shows = shows || (surveyed(row.page) && row.shows(state));
        if (shows)
            types.push_back(type.code);
    }
    return types;
}

} // namespace pagetest
