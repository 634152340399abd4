# Two commands over CMake: `make run` builds and starts the calculator,
# `make test` builds and runs every test, then again under ASan and UBSan.

JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: run build test test-plain test-sanitize clean

build:
	cmake -S . -B build
	cmake --build build --parallel $(JOBS)

run: build
	./build/tervan

test: test-plain test-sanitize

test-plain: build
	cd build && ctest --output-on-failure --parallel $(JOBS)

test-sanitize:
	cmake -S . -B build-asan -DTERVAN_SANITIZE=ON
	cmake --build build-asan --parallel $(JOBS)
	cd build-asan && ctest --output-on-failure --parallel $(JOBS)

clean:
	rm -rf build build-asan
