# The two set-up commands of the README:
#   make run    build (Release) and start the program in the current directory (DIR=… elsewhere)
#   make test   build and run every test, unit and end to end
# Both install missing build dependencies first (tools/deps.sh).

# The program (make run, demo, install) is built in BUILD, so build/korvelin is the one a user
# starts; the tests (test, bench, stress, readme-screen) in a directory of their own, so that
# switching between the two rebuilds nothing. A BUILD given to make names the test build too
# (make test BUILD=build-asan SANITIZE=ON).
ifdef BUILD
TEST_BUILD ?= $(BUILD)
else
TEST_BUILD ?= build-test
endif
BUILD    ?= build
# Where make run starts the program: the directory make was started from, unless given.
DIR      ?= .
PREFIX   ?= /usr/local
JOBS     ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_ARGS ?=
WERROR   ?= OFF
SANITIZE ?= OFF

help: ## list these targets
	@sed -n 's/^\([a-z-]*\):.*## /\1\t/p' $(firstword $(MAKEFILE_LIST)) | expand -t 20

.PHONY: help run test bench install deb demo readme-screen deps-run deps-test deps-deb \
        configure-release configure-test clean fuzz stress deps-stress windows windows-test \
        deps-windows configure-windows bench-windows

deps-run: ## install what make run needs (apt-get)
	@tools/deps.sh run

deps-test: ## install what make test needs
	@tools/deps.sh test

deps-deb: ## install what make deb needs
	@tools/deps.sh deb

configure-release: deps-run ## configure the program's build (BUILD, default build/)
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DKORVELIN_TESTS=OFF -DKORVELIN_BENCH=OFF \
	  -DKORVELIN_WERROR=$(WERROR) $(CMAKE_ARGS) >/dev/null

run: configure-release ## build and start the program in DIR (default: here)
	cmake --build $(BUILD) --target korvelin -j $(JOBS)
	cd "$(DIR)" && "$(abspath $(BUILD))/korvelin"

# The program in a fresh temporary directory of made-up game files (tools/demo.sh); it needs a
# terminal, so no test target calls it.
demo: configure-release ## start the program in a temporary directory of made-up game files
	cmake --build $(BUILD) --target korvelin korvelin-samples -j $(JOBS)
	@tools/demo.sh $(BUILD)

# The build type is named, so that a build directory once used for Release is tested as always.
configure-test: deps-test ## configure the test build (TEST_BUILD, default build-test/)
	cmake -S . -B $(TEST_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVELIN_TESTS=ON \
	  -DKORVELIN_BENCH=ON -DKORVELIN_WERROR=$(WERROR) -DKORVELIN_SANITIZE=$(SANITIZE) \
	  $(CMAKE_ARGS) >/dev/null

test: configure-test ## build and run every test, unit and end to end
	cmake --build $(TEST_BUILD) -j $(JOBS)
	cd $(TEST_BUILD) && ctest --output-on-failure -j $(JOBS)

# Rewrites the main screen in README.md from what the program draws (an end-to-end test checks it).
readme-screen: configure-test ## rewrite the main screen shown in README.md
	cmake --build $(TEST_BUILD) --target e2e_tests -j $(JOBS)
	KORVELIN_UPDATE_README=1 ./$(TEST_BUILD)/e2e_tests --gtest_filter='Readme.*'

bench: configure-test ## build and run the benchmarks
	cmake --build $(TEST_BUILD) -j $(JOBS)
	@for b in $(TEST_BUILD)/bench_*; do echo "== $$b"; $$b; done

install: configure-release ## install the program, man page and completion under PREFIX
	cmake --build $(BUILD) --target korvelin -j $(JOBS)
	cmake --install $(BUILD) --prefix $(PREFIX)

# A Debian package (build-deb/korvelin_*.deb), then lintian's opinion of it when lintian is there.
# Built with Debian's hardening flags, as Debian builds its own packages.
DEB_FLAGS = DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get
deb: deps-deb ## build a Debian package in build-deb/
	cmake -S . -B build-deb -DCMAKE_BUILD_TYPE=Release -DKORVELIN_TESTS=OFF -DKORVELIN_BENCH=OFF \
	  -DCMAKE_CXX_FLAGS="$$($(DEB_FLAGS) CPPFLAGS) $$($(DEB_FLAGS) CXXFLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$$($(DEB_FLAGS) LDFLAGS)" \
	  -DKORVELIN_WERROR=$(WERROR) $(CMAKE_ARGS) >/dev/null
	cmake --build build-deb --target korvelin -j $(JOBS)
	cd build-deb && cpack -G DEB
	@if command -v lintian >/dev/null; then lintian build-deb/korvelin_*.deb; \
	  else echo "lintian is not installed: the package was not checked"; fi

# libFuzzer targets, a short fixed number of runs each (clang).
FUZZ_RUNS ?= 20000
fuzz: deps-test ## run each libFuzzer target FUZZ_RUNS times (clang)
	CXX=clang++ cmake -S . -B build-fuzz -DKORVELIN_FUZZ=ON -DKORVELIN_TESTS=OFF \
	  -DKORVELIN_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined" >/dev/null
	cmake --build build-fuzz -j $(JOBS)
	@set -e; for f in build-fuzz/fuzz_*; do [ -x "$$f" ] || continue; echo "== $$f"; \
	  $$f -runs=$(FUZZ_RUNS) -seed=1 2>&1 | tail -n 3; done

# Hangs, looked for many times over (tests/stress/exit_stress.cpp), each run reported with its
# state, the process tracing it and a backtrace of every thread (gdb) when it hangs:
#   release-keys     random keys, pastes, resizes and stops against the release build
#   asan-keys        the same against the ASan build, its leak checker off
#   asan-leaks-keys  the same with the leak checker on, but no stop or continue: the checker
#                    stops every thread by ptrace at exit, and a SIGCONT then can undo that stop
#                    and hang it for good (shown by asan-leaks-cont-storm, left out by default)
#   exit             the way out, with stops, continues and resizes around it (test build)
#   release-cont-storm, asan-cont-storm, asan-leaks-cont-storm
#                    the way out with SIGCONT every 200 us (STRESS_STORM_RUNS times)
# Each mix runs STRESS_RUNS times, STRESS_JOBS at once, beside STRESS_LOAD spinning processes;
# STRESS_MIXES chooses. Not part of test.
STRESS_RUNS  ?= 2000
STRESS_STORM_RUNS ?= 200
STRESS_JOBS  ?= 15
STRESS_LOAD  ?= 0
STRESS_MIXES ?= release-keys asan-keys asan-leaks-keys exit release-cont-storm asan-cont-storm
STRESS_ASAN  ?= build-stress-asan
STRESS = $(TEST_BUILD)/exit_stress --jobs $(STRESS_JOBS) --load $(STRESS_LOAD)
KEYS = $(STRESS) --runs $(STRESS_RUNS) --mix keys --stall-ms 20000
STORM = $(STRESS) --runs $(STRESS_STORM_RUNS) --mix cont-storm --stall-ms 30000
ASAN_NO_LEAKS = ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
ASAN_LEAKS = ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
deps-stress: ## install what make stress needs
	@tools/deps.sh stress

stress: configure-release configure-test deps-stress ## look for hangs on the way out, STRESS_MIXES (long; not part of test)
	cmake --build $(BUILD) --target korvelin -j $(JOBS)
	cmake -S . -B $(STRESS_ASAN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVELIN_SANITIZE=ON \
	  -DKORVELIN_TESTS=OFF -DKORVELIN_BENCH=OFF $(CMAKE_ARGS) >/dev/null
	cmake --build $(STRESS_ASAN) --target korvelin -j $(JOBS)
	cmake --build $(TEST_BUILD) --target korvelin exit_stress -j $(JOBS)
	@status=0; for mix in $(STRESS_MIXES); do \
	  out="--out $(TEST_BUILD)/stress/$$mix"; \
	  case $$mix in \
	    release-keys) $(KEYS) --binary $(BUILD)/korvelin $$out;; \
	    asan-keys) $(ASAN_NO_LEAKS) $(KEYS) --binary $(STRESS_ASAN)/korvelin $$out;; \
	    asan-leaks-keys) $(ASAN_LEAKS) $(KEYS) --signals off --binary $(STRESS_ASAN)/korvelin $$out;; \
	    exit) $(STRESS) --runs $(STRESS_RUNS) --mix exit --binary $(TEST_BUILD)/korvelin $$out;; \
	    release-cont-storm) $(STORM) --binary $(BUILD)/korvelin $$out;; \
	    asan-cont-storm) $(ASAN_NO_LEAKS) $(STORM) --binary $(STRESS_ASAN)/korvelin $$out;; \
	    asan-leaks-cont-storm) $(ASAN_LEAKS) $(STORM) --binary $(STRESS_ASAN)/korvelin $$out;; \
	    *) echo "unknown stress mix $$mix"; false;; \
	  esac || status=1; \
	done; exit $$status

# Windows: korvelin.exe cross-built with MinGW-w64 (64-bit, static), and its zip; the tests run
# under wine, each program in a pseudo-terminal of its own (tools/wine-run.sh). Built for size: a
# download, and nothing in it needs -O3.
WINDOWS_BUILD ?= build-windows
deps-windows: ## install the MinGW-w64 cross compiler, wine and zip
	@tools/deps.sh windows

configure-windows: deps-windows ## configure the Windows build (WINDOWS_BUILD, default build-windows/)
	cmake -S . -B $(WINDOWS_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
	  -DCMAKE_BUILD_TYPE=MinSizeRel -DKORVELIN_TESTS=ON -DKORVELIN_BENCH=OFF \
	  -DKORVELIN_WERROR=$(WERROR) $(CMAKE_ARGS) >/dev/null

windows: configure-windows ## cross-build korvelin.exe and its zip
	cmake --build $(WINDOWS_BUILD) --target korvelin korvelin_zip -j $(JOBS)
	@ls -l $(WINDOWS_BUILD)/korvelin.exe $(WINDOWS_BUILD)/korvelin-*-windows-x64.zip

# The zip and the exe are checked, the unit tests run under wine, then the command line under
# wine against the Linux build's of the same sources, and the full-screen program under wine in
# tmux panes, driven by a test program of the Linux build (tests/e2e/windows), in the same wine
# prefix.
windows-test: configure-windows configure-test ## check the zip and run the Windows build's tests under wine
	cmake --build $(WINDOWS_BUILD) --target korvelin korvelin_zip unit_tests -j $(JOBS)
	@rm -f $(WINDOWS_BUILD)/wine-restarts.log
	@echo "== the download"
	tests/windows/package_check.sh $(WINDOWS_BUILD)
	@set -e; for t in $(WINDOWS_BUILD)/*_tests.exe; do echo "== $$t (wine)"; \
	  tools/wine-run.sh $(WINDOWS_BUILD) $$t --gtest_brief=1; done
	cmake --build $(TEST_BUILD) --target korvelin korvelin-samples windows_e2e_tests -j $(JOBS)
	@echo "== the command line under wine against Linux's"
	tests/windows/command_line_compare.sh $(TEST_BUILD)/korvelin $(TEST_BUILD)/korvelin-samples \
	  $(WINDOWS_BUILD)
	@echo "== saves of korvelin.exe under wine: killed, and two at once"
	tests/windows/save_loops.sh $(TEST_BUILD)/korvelin-samples $(WINDOWS_BUILD) 2000 500 4
	@echo "== $(WINDOWS_BUILD)/korvelin.exe under wine in tmux"
	KORVELIN_EXE=$(abspath $(WINDOWS_BUILD))/korvelin.exe WINEPREFIX=$(abspath $(WINDOWS_BUILD))/wine \
	  $(TEST_BUILD)/windows_e2e_tests --gtest_brief=1
	@if [ -f $(WINDOWS_BUILD)/wine-restarts.log ]; then \
	  echo "== starts that wine could not make, made again (tools/wine-run.sh)"; \
	  cat $(WINDOWS_BUILD)/wine-restarts.log; fi

# F1's scan of 10 000 and 100 000 entries: the Windows build under wine beside the Linux build,
# on the same directories; and the exe's size.
bench-windows: configure-windows configure-test ## time F1's scan in the Windows build under wine beside Linux's
	cmake --build $(WINDOWS_BUILD) --target korvelin scan_hosts -j $(JOBS)
	cmake --build $(TEST_BUILD) --target scan_hosts -j $(JOBS)
	bench/hosts/scan_hosts.sh $(TEST_BUILD) $(WINDOWS_BUILD)

clean: ## remove every build directory
	rm -rf build build-* $(TEST_BUILD)
