// The memory viewer module's resource ids.
#pragma once

#define IDS_MEMORYPANE_NAME 1
#define IDS_MEMORYPANE_DESCRIPTION 2
#define IDS_MEMORY_UPLOAD 3
#define IDS_MEMORY_DOWNLOAD 4
#define IDS_MEMORY_MENU 7

#define IDD_FILE_BUFFER 2022
#define IDD_MEMORY_VIEW 2028
#define IDI_MEMORY 2029

// Controls of the upload and download dialog.
#define IDC_FILE_PATH 2020
#define IDC_MEMORY_OFFSET 2021
#define IDC_MEMORY_SIZE 2022
#define IDC_BROWSE 2023
#define IDC_GROUP 2024
#define IDC_OFFSET_LABEL 2025
#define IDC_SIZE_LABEL 2026
#define IDC_STATUS 2029
