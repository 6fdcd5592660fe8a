# The fuzz targets: each is <name>_fuzz.cpp with its corpus in corpus/<name>/.
set(flightsim_fuzz_targets text_entry printing drawing harness window_files replay_file)
