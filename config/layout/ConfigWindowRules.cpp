/*
 * Pure rules and arithmetic for the configuration window, with no window objects involved. A
 * function-local static table of pages gives each tab's sheet name, caption string number, colour
 * group and visibility predicate; PageName and PageNamed search it. ControlVisibility builds rows
 * of control names and their visibility fresh from an EcuState on each call. LayoutTabBar chooses
 * between natural, least and smaller-font widths, and passes them through shareRoom or TabWidths.
 * The remaining functions step over a mask of visible pages, size grids, and build string-number
 * lists, range hints and the hint's placement. Apart from the page table, no state is shared.
 */
#include "ConfigWindowRules.h"

#include "product/constants/BuildConstants.h"

#include "plat/Palette.h"

#include <algorithm>
#include <charconv>

namespace cfgwin {

namespace {

// The most blanks the exit caption takes when its blanks measure nothing.
constexpr int kMaxPadding = 400;

} // namespace

const std::vector<PageRow>& Pages()
{
    // Rows that use never are hidden whenever the rules are applied.
    const auto always = [](const EcuState&) { return true; };
    const auto never = [](const EcuState&) { return false; };
    using G = TabGroup;
    // The pages shown for every ECU show their tabs at once; the others wait
    // for the rules.
    static const std::vector<PageRow> rows = {
        {PageConfigurazione, "TabConfigurazione", "Configurazione", 70, G::A, always}, // " Configurazione "
        {PageCommutazione, "TabCommutazione", "Commutazione", 71, G::A, always},       // " Commutazione "
        {PageSensori, "TabSensori", "Sensori", 72, G::A, always},                      // " Sensori "
        {PageMappa, "TabMappa", "Mappa", 75, G::A, always},                            // " Mappa "
        {PageCorrezioni, "TabCorrezioni", "Correzioni", 76, G::A, always},             // " Correzioni"
        {PageAdatta, "TabAdatta", "Adattività OBD", 548, G::A, always, false},         // "Adattività OBD"
        {PageEmissioni, "TabEmissioni", "Emissioni", 74, G::B,                         // " Emissioni "
         [](const EcuState& s) { return s.type != qz::ECU_TYPE_VANT && s.type != qz::ECU_TYPE_MONOPLUG; }, false},
        {PageVariatore, "TabVariatore", "Variatore", 533, G::B, // "Variatore"
         [](const EcuState& s) { return s.has8127 || s.hasVariatorMap; }, false},
        {PagePressione, "TabPressione", "Pressione", 73, G::C, always, false},         // " Pressione "
        {PageTemp, "TabTemp", "Temperatura", 194, G::C, always, false},                // "Temperatura"
        {PageFiltroBenzina, "TabFiltroBenzina", "Filtro", 293, G::None, never, false}, // "Filtro"
        // "Iniettori" and a plus sign (the window's own).
        {PageSequenza, "TabSequenza", "Iniezione+", 0, G::None, never, false},
        {PageIniezione, "TabIniezione", "Iniettori", 77, G::C, always, false},     // " Iniettori "
        {PageTaratura, "TabTaratura", "Altri parametri", 79, G::C, always, false}, // " Altri parametri"
        {PageTest, "TabTest", "Dati di test", 0, G::None, never, false},
        // "Diagnosi" between blanks (the window's own).
        {PageDiagnosi, "TabDiagnosi", "Diagnosi", 0, G::A, always},
        {PageEsci, "TabEsci", "Esci", 80, G::A, always}, // " ESC "
        {PageConnect, "TabConnect", "", 0, G::A, always},
    };
    return rows;
}

const char* PageName(int page)
{
    // Linear search; an unknown page gives an empty name.
    for (const PageRow& row : Pages())
        if (row.page == page)
            return row.name;
    return "";
}

int PageNamed(std::string_view name)
{
    // Compares by content against each row's C string; the first match wins, and -1 means no
    // match.
    for (const PageRow& row : Pages())
        if (name == row.name)
            return row.page;
    return -1;
}

std::vector<ControlRule> ControlVisibility(const EcuState& s)
{
    const bool gas = s.gasOnly;
    const bool mono = s.type == qz::ECU_TYPE_MONOPLUG;
    // The fuel-return value row below needs both the checkbox ticked and the group shown.
    const bool ritornoVisible = !gas;
    return {
        {{"LabelCambio", "ComboCambio", "ShapeTipoCommutazione"}, true},
        {{"LabelGiriCambio", "EditGiriCambio", "LabelRpm1", "ShapeSogliaCommutazione"},
         s.tipoCommutazione != 2 && !gas},
        {{"LabelTempRiduttore", "EditTempRiduttore", "LabelT1", "ShapeTempRiduttore"}, !gas && !mono},
        {{"ShapeTempGasBass", "LabelTempGasBassa", "EditTempGasBassa", "LabTempGasBassa"},
         !gas && s.hasCustomerCode},
        {{"LabelRitardoCambio", "EditRitMin", "LabelS1", "ShapeRitardoCommutazione"}, !gas},
        {{"LabelSovrapposizione", "ShapeSovrapposizione", "LabelS15"}, true},
        {{"EditCicchetto"}, gas},
        {{"EditSovrapposizione"}, !gas},
        {{"EditNoteConfig"}, true},
        {{"LabelNoteLow"}, false},
        {{"PanelPers"}, s.hasCustomerCode},
        {{"DrawGridAnticipo"}, true},
        {{"CheckRitornoBenzina", "LabelCheckRitornoBenzina", "ShapeCheckRitorno", "ShapeRitorno"}, ritornoVisible},
        {{"LabelRitornoBenzina", "EditRitornoBenzina", "LabelS12"}, s.ritornoChecked && ritornoVisible},
        {{"PanelAutotaratura"}, true},
        {{"LabelDelayGasTemp", "ShapeDelayGasTemp", "DrawDelayGasTemp", "ShapeLineDown"}, mono},
        {{"LabelPressPassaggio", "ShapePresPassaggio", "DrawPressPassaggio", "ShapeLineUp"}, mono},
        {{"LabelCorrezioniPressione", "DrawGridPressDiff", "ShapePressDiff"}, !mono},
        {{"LabelGiriTempoCutoff", "LabelGiriCutoff", "EditGiriCutoff", "LabelTempoCutoff", "EditTempoCutoff"},
         s.has2332},
        {{"CheckVariatore", "ShapeCheckVariatore"}, s.type == qz::ECU_TYPE_4CIL_OBD && s.item15 == 3},
        {{"LabelTInjDefault", "EditTInjDefault", "LabelMsInjDefault"}, true},
    };
}

std::uint32_t GroupColour(TabGroup group, bool active)
{
    // TabGroup::None falls through to the 0 below.
    switch (group) {
    case TabGroup::A:
        return active ? plat::kBlue : plat::kSky;
    case TabGroup::B:
        return active ? plat::kLeafGreen : plat::kPaleGreen;
    case TabGroup::C:
        return active ? plat::kSignalYellow : plat::kLightYellow;
    case TabGroup::None:
        break;
    }
    return 0;
}

// Integer arithmetic: 768 lines give 60, and 1080 lines give 84.
int TabHeight(int screenHeight) { return screenHeight * 60 / 768; }

std::vector<int> TabWidths(const std::vector<int>& natural, int exitIndex, int connectIndex, int available,
                           int pageControlWidth)
{
    std::vector<int> w = natural;
    const int n = static_cast<int>(w.size());
    // Only the exit and connect tabs are fixed; negative widths count as 0.
    long long fixed = 0, flexible = 0;
    for (int i = 0; i < n; ++i)
        (i == exitIndex || i == connectIndex ? fixed : flexible) += std::max(0, w[static_cast<std::size_t>(i)]);
    const long long room = std::max<long long>(0, available - fixed);
    // Page tabs shrink by room / flexible, truncated; example: flexible 1000, room 800, a 250 tab
    // becomes 200.
    if (flexible > room && flexible > 0)
        for (int i = 0; i < n; ++i)
            if (i != exitIndex && i != connectIndex)
                w[static_cast<std::size_t>(i)] = static_cast<int>(w[static_cast<std::size_t>(i)] * room / flexible);
    if (exitIndex >= 0 && exitIndex < n) {
        long long left = 0, right = 0;
        for (int i = 0; i < n; ++i) {
            if (i < exitIndex)
                left += w[static_cast<std::size_t>(i)];
            else if (i > exitIndex)
                right += w[static_cast<std::size_t>(i)];
        }
        // Example: pageControlWidth 1000 and 600 to the left give reach 310; the width never drops
        // below the tab's own, never exceeds what is left beside the other tabs, and never goes
        // below 0.
        const long long reach = static_cast<long long>(pageControlWidth) * 91 / 100 - left;
        const long long most = available - left - right;
        long long width = std::max<long long>(w[static_cast<std::size_t>(exitIndex)], reach);
        width = std::min(width, most);
        w[static_cast<std::size_t>(exitIndex)] = static_cast<int>(std::max<long long>(0, width));
    }
    return w;
}

namespace {

// The page tabs between their least widths and what they ask at ease, the
// room beyond the least shared in proportion to what each would take.
std::vector<int> shareRoom(const std::vector<TabNeeds>& tabs, const std::vector<int>& least, int exitIndex,
                           int connectIndex, long long room)
{
    std::vector<int> w = least;
    long long wanted = 0;
    // What the page tabs ask for beyond their least widths.
    for (std::size_t i = 0; i < tabs.size(); ++i)
        if (static_cast<int>(i) != exitIndex && static_cast<int>(i) != connectIndex)
            wanted += std::max(0, tabs[i].natural - least[i]);
    // With nothing asked for or no room, every tab keeps its least width.
    if (wanted <= 0 || room <= 0)
        return w;
    for (std::size_t i = 0; i < tabs.size(); ++i)
        if (static_cast<int>(i) != exitIndex && static_cast<int>(i) != connectIndex)
            w[i] += static_cast<int>(std::max(0, tabs[i].natural - least[i]) * std::min(room, wanted) / wanted);
    return w;
}

} // namespace

TabBarLayout LayoutTabBar(const std::vector<TabNeeds>& tabs, int exitIndex, int connectIndex, int available,
                          int pageControlWidth)
{
    std::vector<int> natural, least, smaller;
    for (const TabNeeds& t : tabs) {
        natural.push_back(t.natural);
        // least is capped at natural and smaller at least, so each fallback stage is never wider
        // than the one before it.
        least.push_back(std::min(t.least, t.natural));
        smaller.push_back(std::min(t.leastSmaller, least.back()));
    }
    const auto sum = [](const std::vector<int>& v) {
        long long total = 0;
        for (int x : v)
            total += std::max(0, x);
        return total;
    };
    // Four stages, from widest to narrowest; the first whose total fits wins.
    if (sum(natural) <= available)
        return {TabWidths(natural, exitIndex, connectIndex, available, pageControlWidth), false};
    if (sum(least) <= available)
        return {shareRoom(tabs, least, exitIndex, connectIndex, available - sum(least)), false};
    if (sum(smaller) <= available)
        return {shareRoom(tabs, smaller, exitIndex, connectIndex, available - sum(smaller)), true};
    // Nothing fits even at the smaller font, so TabWidths scales the smaller widths down in
    // proportion.
    return {TabWidths(smaller, exitIndex, connectIndex, available, pageControlWidth), true};
}

std::u16string PadExitCaption(std::u16string caption, int tabLeft, int clientWidth,
                              const std::function<int(const std::u16string&)>& textWidth)
{
    // The ten blanks are added even when the caption already reaches the target.
    caption.append(10, u' ');
    // Example: a client width of 1000 gives a target of 910; textWidth is called once for each
    // blank tried.
    const int target = clientWidth * 91 / 100;
    for (int i = 0; i < kMaxPadding && tabLeft + textWidth(caption) < target; ++i)
        caption.push_back(u' ');
    return caption;
}

int FunctionKeyPage(std::span<const bool> visible, int n)
{
    int page = FirstVisiblePage(visible);
    if (page < 0)
        return -1;
    // n of 1 or less gives the first page; example: visible {T,F,T,T} with n 3 steps 0, 2, 3.
    for (int i = 1; i < n; ++i)
        page = StepVisiblePage(visible, page, true);
    return page;
}

int StepVisiblePage(std::span<const bool> visible, int current, bool forward)
{
    const int count = static_cast<int>(visible.size());
    for (int step = 1; step <= count; ++step) {
        // Adding count before the second modulo keeps negative sums in range; example: current 0
        // going back with count 5 gives 4. The current page is checked last, and an empty span
        // returns -1 without dividing by zero.
        const int p = ((current + (forward ? step : -step)) % count + count) % count;
        if (visible[static_cast<std::size_t>(p)])
            return p;
    }
    return -1;
}

int FirstVisiblePage(std::span<const bool> visible)
{
    for (std::size_t p = 0; p < visible.size(); ++p)
        if (visible[p])
            return static_cast<int>(p);
    return -1;
}

int LastVisiblePage(std::span<const bool> visible)
{
    // Counting down with p-- > 0 reaches index 0 without unsigned wrap-around.
    for (std::size_t p = visible.size(); p-- > 0;)
        if (visible[p])
            return static_cast<int>(p);
    return -1;
}

GridFit FitGrid(int clientWidth, int clientHeight, int rows, int columns)
{
    // Counts below 1 become 1 so that the divisions below cannot divide by zero.
    rows = rows < 1 ? 1 : rows;
    columns = columns < 1 ? 1 : columns;
    GridFit f;
    // One pixel per cell goes to the grid line; example: 801 wide with 4 columns gives 199, and
    // the client shrinks to 800.
    f.columnWidth = clientWidth / columns - 1;
    f.rowHeight = clientHeight / rows - 1;
    f.clientWidth = (f.columnWidth + 1) * columns;
    f.clientHeight = (f.rowHeight + 1) * rows;
    return f;
}

GridFit FitColumns(int clientWidth, int clientHeight, int columns, int rowHeight)
{
    columns = columns < 1 ? 1 : columns;
    GridFit f;
    f.columnWidth = clientWidth / columns - 1;
    f.rowHeight = rowHeight;
    f.clientWidth = (f.columnWidth + 1) * columns;
    f.clientHeight = clientHeight;
    return f;
}

GridFit FitSequenceGrid(int frameWidth, int fixedColumn, int slotLeast, int slots, int rows, int rowHeight)
{
    slots = slots < 1 ? 1 : slots;
    rows = rows < 1 ? 1 : rows;
    // Example: a fixed column of 100, slotLeast 50 and 8 slots need at least 508.
    const int least = fixedColumn + (slotLeast + 1) * slots;
    const int client = std::max(least, ScaleWidth(frameWidth, 0.9));
    GridFit f;
    f.columnWidth = (client - fixedColumn) / slots - 1;
    f.rowHeight = rowHeight;
    f.clientWidth = fixedColumn + (f.columnWidth + 1) * slots;
    f.clientHeight = (rowHeight + 1) * rows;
    return f;
}

int ScaleWidth(int width, double factor) { return static_cast<int>(width * factor); }

int VariatorClientHeight(int rows, int screenHeight) { return 26 * rows * screenHeight / 768; }

std::vector<int> CylinderTextNumbers(int ecuType)
{
    // Every type gets 97 and 98; 582 comes only for ECU_TYPE_53, after 99-101.
    std::vector<int> n{97, 98};
    if (ecuType == qz::ECU_TYPE_8CIL || ecuType == qz::ECU_TYPE_8CIL_T || ecuType == qz::ECU_TYPE_53 || ecuType == qz::ECU_TYPE_8CIL_OBD)
        n.insert(n.end(), {99, 100, 101});
    if (ecuType == qz::ECU_TYPE_53)
        n.push_back(582);
    return n;
}

LambdaTypeList LambdaTypeTexts(int ecuType)
{
    // withUego is false only for VANT and MONOPLUG.
    return {{123, 124, 125, 126}, ecuType != qz::ECU_TYPE_VANT && ecuType != qz::ECU_TYPE_MONOPLUG};
}

std::string RangeHintText(double minValue, double maxValue, char decimalPoint)
{
    auto number = [decimalPoint](double v) {
        char buf[64];
        // Every '.' in the text is replaced afterwards; example: 0.5 and 12 with ',' give
        // "[0,5;12]".
        const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
        std::string s(buf, r.ptr);
        for (char& c : s)
            if (c == '.')
                c = decimalPoint;
        return s;
    };
    return "[" + number(minValue) + ";" + number(maxValue) + "]";
}

Point RangeHintPosition(int editLeft, int editTop, int editHeight, int labelWidth, int labelHeight)
{
    // The hint's right edge sits 10 pixels left of the editor, centred vertically; example:
    // editLeft 200 and labelWidth 40 give x 150.
    return {editLeft - labelWidth - 10, editTop + (editHeight - labelHeight) / 2};
}

namespace {

bool overlaps(const Rect& a, const Rect& b)
{
    // Half-open: rectangles that only touch edges do not overlap, and an empty rectangle overlaps
    // nothing.
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

bool inside(const Rect& r, const Rect& area)
{
    return r.x >= area.x && r.y >= area.y && r.x + r.width <= area.x + area.width &&
           r.y + r.height <= area.y + area.height;
}

} // namespace

Point PlaceRangeHint(const Rect& editor, int hintWidth, int hintHeight, const Rect& area,
                     const std::vector<Rect>& taken)
{
    const Point beside = RangeHintPosition(editor.x, editor.y, editor.height, hintWidth, hintHeight);
    const int above = editor.y - hintHeight - kRangeHintGap;
    const int below = editor.y + editor.height + kRangeHintGap;
    const int leftEdge = editor.x;
    const int rightEdge = editor.x + editor.width - hintWidth;
    // The places are tried in this order, and the first free one wins.
    const Point places[] = {beside, {leftEdge, above}, {rightEdge, above}, {leftEdge, below}, {rightEdge, below}};
    const Point* fallback = nullptr;
    for (const Point& p : places) {
        // The hint with the room it keeps around itself.
        const Rect hint{p.x - kRangeHintGap, p.y - kRangeHintGap, hintWidth + 2 * kRangeHintGap,
                        hintHeight + 2 * kRangeHintGap};
        // The enlarged rectangle checks the gap to the area's edge and to the taken rectangles at
        // the same time.
        if (!inside(hint, area))
            continue;
        if (std::none_of(taken.begin(), taken.end(), [&](const Rect& t) { return overlaps(hint, t); }))
            return p;
        // Only the first place inside the area is kept as the fallback.
        if (!fallback)
            fallback = &p;
    }
    return fallback ? *fallback : beside;
}

int GasSensorComboItem(int sensorType)
{
    // Types 1 and 2 swap places in the combo; GasSensorTypeOfItem undoes this for items 0-2, and
    // unknown types give -1.
    switch (sensorType) {
    case 0:
        return 0;
    case 1:
        return 2;
    case 2:
        return 1;
    default:
        return -1;
    }
}

int GasSensorTypeOfItem(int item)
{
    switch (item) {
    case 1:
        return 2;
    case 2:
        return 1;
    default:
        return 0;
    }
}

} // namespace cfgwin
