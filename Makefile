# The two set-up commands of the README:
#   make run    build (Release) and start the program in the current directory
#   make test   build and run every test, unit and end to end
# Both install missing build dependencies first (tools/deps.sh).

BUILD    ?= build
PREFIX   ?= /usr/local
JOBS     ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_ARGS ?=
WERROR   ?= OFF
SANITIZE ?= OFF

.PHONY: run test bench install demo readme-screen deps-run deps-test configure-release \
        configure-test clean fuzz

deps-run:
	@tools/deps.sh run

deps-test:
	@tools/deps.sh test

configure-release: deps-run
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DKORVELIN_TESTS=OFF -DKORVELIN_BENCH=OFF \
	  -DKORVELIN_WERROR=$(WERROR) $(CMAKE_ARGS) >/dev/null

run: configure-release
	cmake --build $(BUILD) --target korvelin -j $(JOBS)
	./$(BUILD)/korvelin

# The program in a fresh temporary directory of made-up game files (tools/demo.sh); it needs a
# terminal, so no test target calls it.
demo: configure-release
	cmake --build $(BUILD) --target korvelin korvelin-samples -j $(JOBS)
	@tools/demo.sh $(BUILD)

configure-test: deps-test
	cmake -S . -B $(BUILD) -DKORVELIN_TESTS=ON -DKORVELIN_BENCH=ON \
	  -DKORVELIN_WERROR=$(WERROR) -DKORVELIN_SANITIZE=$(SANITIZE) $(CMAKE_ARGS) >/dev/null

test: configure-test
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# Rewrites the main screen in README.md from what the program draws (an end-to-end test checks it).
readme-screen: configure-test
	cmake --build $(BUILD) --target e2e_tests -j $(JOBS)
	KORVELIN_UPDATE_README=1 ./$(BUILD)/e2e_tests --gtest_filter='Readme.*'

bench: configure-test
	cmake --build $(BUILD) -j $(JOBS)
	@for b in $(BUILD)/bench_*; do echo "== $$b"; $$b; done

install: configure-release
	cmake --build $(BUILD) --target korvelin -j $(JOBS)
	cmake --install $(BUILD) --prefix $(PREFIX)

# libFuzzer targets, a short fixed number of runs each (clang).
FUZZ_RUNS ?= 20000
fuzz: deps-test
	CXX=clang++ cmake -S . -B build-fuzz -DKORVELIN_FUZZ=ON -DKORVELIN_TESTS=OFF \
	  -DKORVELIN_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined" >/dev/null
	cmake --build build-fuzz -j $(JOBS)
	@set -e; for f in build-fuzz/fuzz_*; do [ -x "$$f" ] || continue; echo "== $$f"; \
	  $$f -runs=$(FUZZ_RUNS) -seed=1 2>&1 | tail -n 3; done

clean:
	rm -rf build build-*
