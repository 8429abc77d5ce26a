#pragma once
// The rules of the configuration window's frame that need no window: the
// table of its pages, which pages and controls show for an ECU, the tab
// colour groups, the sizing arithmetic of tabs and grids, the keyboard's page
// stepping and the texts built from numbers.
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cfgwin {

// The window's pages by name, in the order of their tabs (the rows of
// Pages()); the window and its code know a page by this name only.
enum Page : int {
    PageConfigurazione = 0,
    PageCommutazione,
    PageSensori,
    PageMappa,
    PageCorrezioni,
    PageAdatta,
    PageEmissioni,
    PageVariatore,
    PagePressione,
    PageTemp,
    PageFiltroBenzina,
    PageSequenza,
    PageIniezione,
    PageTaratura,
    PageTest,
    PageDiagnosi,
    PageEsci,
    PageConnect,
    kPageCount
};

// ---- Visibility --------------------------------------------------------------

// What the visibility rules look at, read from the data module.
struct EcuState {
    int type = 30;                 // current ECU type
    bool gasOnly = false;          // option flag 0
    bool hasCustomerCode = false;  // item 0x233 answered
    bool has2332 = false;          // gas injections in cut-off
    bool has8127 = false;          // variator map
    bool hasVariatorMap = false;   // variator MAP axis
    int tipoCommutazione = 0;      // 2 = start on gas
    int item15 = 0;
    bool ritornoChecked = false;   // CheckRitornoBenzina as it stands
};

// ---- The table of pages ----------------------------------------------------------

enum class TabGroup { None, A, B, C };

// One page of the window: what the window makes its sheet, its tab and the
// tab's visibility from; its place in the table is its tab's place. The
// classes that build the pages are the window's (TFormConfig::PageClass,
// FormConfigPages.cpp), found by the page's name.
struct PageRow {
    int page = 0;                   // its name (cfgwin::Page)
    const char* name = "";          // the sheet's component name ("TabSensori")
    const char* designCaption = ""; // its tab's caption until the texts are loaded (UTF-8)
    int caption = 0;                // its tab's caption, a string number (0: the window's own)
    TabGroup group = TabGroup::None;
    // Whether its tab shows for the ECU (applied to every page at once).
    std::function<bool(const EcuState&)> shows;
    // Whether its tab shows before the rules are first applied.
    bool shownAtStart = true;
};
// The window's pages in the order of their tabs: row p is page p, kPageCount
// rows.
const std::vector<PageRow>& Pages();

// The sheet's component name of a page ("TabConfigurazione", ...); empty for
// a name not in Pages().
const char* PageName(int page);
// The page of that sheet's component name; -1 for none.
int PageNamed(std::string_view name);

// One row of the control rules: the controls named and whether they show.
struct ControlRule {
    std::vector<const char*> names;
    bool visible;
};
// The control rows of the window's visibility rules, in their order (the
// pages are the rows' `shows` rules of Pages()).
std::vector<ControlRule> ControlVisibility(const EcuState& s);

// ---- Tabs ----------------------------------------------------------------------

// Toolkit colour (blue-green-red) of a group's tab; 0 for TabGroup::None.
std::uint32_t GroupColour(TabGroup group, bool active);

// Tab height for a screen height.
int TabHeight(int screenHeight);

// The widths of the visible tabs, in their order, so that the whole bar fits
// `available` pixels: every tab asks for its natural width (its caption's);
// when they do not all fit, the tabs other than the exit and connect tabs
// give up width in proportion (their captions are then drawn smaller or on
// two lines). The exit tab reaches to 91 % of the page control's width (its
// caption padded with blanks, so that the connect tab stands at the right)
// as far as the connect tab still fits. exitIndex and connectIndex are
// positions in `natural`, -1 when the tab is not there.
std::vector<int> TabWidths(const std::vector<int>& natural, int exitIndex, int connectIndex, int available,
                           int pageControlWidth);

// What a tab asks for: its width at ease (TabWidths' natural width), and the
// least width that holds its caption with a margin on either side at the
// window's font and at the font 2 points smaller. The exit and connect
// tabs ask the same width in all three.
struct TabNeeds {
    int natural = 0;
    int least = 0;
    int leastSmaller = 0;
};
struct TabBarLayout {
    std::vector<int> widths;
    // The captions are drawn 2 points smaller, all of them alike: the bar
    // does not hold them at the window's font.
    bool smaller = false;
};
// The widths of the visible tabs so that the whole bar fits `available`
// pixels: every tab at ease when they all fit (TabWidths); otherwise the
// page tabs give up what they ask beyond their least width at the window's
// font, in proportion; when not even those fit, every caption is drawn 2
// points smaller and the page tabs share what the bar has beyond their least
// width at that font; when not even those fit, those widths in proportion
// (TabWidths, the captions breaking onto two lines).
TabBarLayout LayoutTabBar(const std::vector<TabNeeds>& tabs, int exitIndex, int connectIndex, int available,
                          int pageControlWidth);

// The caption of the exit tab padded out: ten blanks, then single blanks
// until tabLeft + the caption's width reaches 91 % of clientWidth. textWidth
// measures a caption; padding stops after a bounded number of blanks when
// the blanks add no width.
std::u16string PadExitCaption(std::u16string caption, int tabLeft, int clientWidth,
                              const std::function<int(const std::u16string&)>& textWidth);

// ---- Keyboard ------------------------------------------------------------------

// The page of function key n (1..12): from the first page, n - 1 steps
// forward over the visible tabs, wrapping past the last one. -1 when no tab
// is visible.
int FunctionKeyPage(std::span<const bool> visible, int n);
// The next (forward) or previous visible page after current, wrapping.
int StepVisiblePage(std::span<const bool> visible, int current, bool forward);
int FirstVisiblePage(std::span<const bool> visible);
int LastVisiblePage(std::span<const bool> visible);

// ---- Grid sizing ---------------------------------------------------------------

// A grid fitted to its cells: default cell sizes and the client size that
// holds them exactly.
struct GridFit {
    int columnWidth = 0;
    int rowHeight = 0;
    int clientWidth = 0;
    int clientHeight = 0;
};
// column width := width / columns - 1, row height := height / rows - 1, then
// the client size := (cell + 1) x count. Counts below 1 count as 1.
GridFit FitGrid(int clientWidth, int clientHeight, int rows, int columns);
// The same for the columns only; the height is kept.
GridFit FitColumns(int clientWidth, int clientHeight, int columns, int rowHeight);
// The injection-sequence grid: a fixed column fixedColumn wide (its line
// included), then `slots` columns sharing the rest of 90 % of the frame's
// width, each at least slotLeast wide (what the widest text of a slot and
// the list over a cell need, without the line); a frame too narrow for them
// is widened around the grid. column width := (client width - fixed column)
// / slots - 1, client width := fixed column + (column width + 1) x slots,
// client height := (row height + 1) x rows.
GridFit FitSequenceGrid(int frameWidth, int fixedColumn, int slotLeast, int slots, int rows, int rowHeight);
// width x factor truncated toward zero (the percentages of the layout).
int ScaleWidth(int width, double factor);
// The variator grid's client height with the MAP axis (26 pixels a row at
// 768 lines).
int VariatorClientHeight(int rows, int screenHeight);

// ---- Texts and values ----------------------------------------------------------

// The string numbers of the cylinder list and of the lambda-probe list for an
// ECU type; the probe list ends with the fixed "UEGO" when withUego.
std::vector<int> CylinderTextNumbers(int ecuType);
struct LambdaTypeList {
    std::vector<int> numbers;
    bool withUego;
};
LambdaTypeList LambdaTypeTexts(int ecuType);

// The range hint "[min;max]", each number in the shortest general format
// (15 significant digits) with decimalPoint as its separator.
std::string RangeHintText(double minValue, double maxValue, char decimalPoint);
// Where the hint goes: top-left beside the editor.
struct Point {
    int x;
    int y;
};
Point RangeHintPosition(int editLeft, int editTop, int editHeight, int labelWidth, int labelHeight);
struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};
// What the range hint keeps clear around itself: the other controls and the
// edge of the group it stands in.
constexpr int kRangeHintGap = 3;
// Where the hint goes, in the coordinates of `area` (the inside of the group
// the editor is in): beside the editor (RangeHintPosition) when there it
// stays inside the area and keeps kRangeHintGap from every one of `taken`
// (what the other controls show) and from the area's edge; otherwise above
// the editor, or below it when there is no room above, kRangeHintGap from
// it, each aligned with the editor's left edge or else with its right edge.
// When no place is free, the first of them that stays inside the area (the
// place beside the editor when none does).
Point PlaceRangeHint(const Rect& editor, int hintWidth, int hintHeight, const Rect& area,
                     const std::vector<Rect>& taken);

// ComboTempRiduttore's item for the gas temperature sensor type (-1 none),
// and the type an item stands for (0 for any other item).
int GasSensorComboItem(int sensorType);
int GasSensorTypeOfItem(int item);

} // namespace cfgwin
