// The register document module's resource ids.
#pragma once

#define IDS_REGISTERSHEET_NAME 1
#define IDS_REGISTERSHEET_DESCRIPTION 2
#define IDS_REGISTERSHEET_TEMPLATE 6

#define IDI_REGISTERSHEET 3

// The document view's form: the search and filter boxes and their labels.
#define IDD_REGISTERSHEET_VIEW 6008
#define IDC_REGISTERSHEET_SEARCH 18000
#define IDC_REGISTERSHEET_FILTER 18002
#define IDC_REGISTERSHEET_FILTER_LABEL 18004
#define IDC_REGISTERSHEET_SEARCH_LABEL 18005

// The electronic component choice.
#define IDD_SELECT_COMPONENT 6014
#define IDC_SELECT_COMPONENT_LIST 6001

// The chip mapping: the grid takes the placeholder's place.
#define IDD_MAP_STRINGS 6016
#define IDC_MAP_STRINGS_PLACE 6005

// The convert dialog of the import.
#define IDD_CONVERT_DOCUMENT 6017
#define IDC_CONVERT_SOURCE 6008
#define IDC_CONVERT_BROWSE_SOURCE 6009
#define IDC_CONVERT_TARGET 6010
#define IDC_CONVERT_BROWSE_TARGET 6011
#define IDC_CONVERT_CHIP 6012
#define IDC_CONVERT_CHIP_LABEL 6013
