// The picker's layout for the application's pick window.
#pragma once

// Sets the picker settings that make the picker fill the pick window (columns 33-76, rows 6-20)
// as a plain short list of three columns; every other setting keeps its start-up default.
void SetPickerLayout();
