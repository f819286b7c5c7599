# SPDX-FileCopyrightText: The Quirza developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The commands of README.md: `make run`, `make test` and `make package`; for Windows, cross-built
# with MinGW-w64 and tested under Wine, `make windows` and `make test-windows`.
BUILD ?= build
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc)

.PHONY: deps configure build run test package clean format \
	windows-deps windows-configure windows-build windows test-windows

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/bin/Quirza

test: build
	cd $(BUILD) && ctest --no-tests=error --output-on-failure -j $(JOBS)

# quirza_<version>_<arch>.deb in the build folder.
package: build
	cd $(BUILD) && cpack -G DEB

# The Windows build: the Qt for MinGW-w64 and muparser's source come from WIN_FILES.
WIN_BUILD ?= build-win
WIN_FILES ?= $(firstword $(wildcard ../shared/windows /work/shared/windows) ../shared/windows)

windows-deps:
	@bash scripts/install-deps-windows.sh

windows-configure: windows-deps
	@bash scripts/configure-windows.sh $(WIN_BUILD) $(WIN_FILES) $(CMAKE_FLAGS)

windows-build: windows-configure
	@cmake --build $(WIN_BUILD) -j $(JOBS)

# Quirza-<version>-win64-setup.exe and Quirza-<version>-win64.zip in the build folder.
windows: windows-build
	cd $(WIN_BUILD) && cpack -G "NSIS;ZIP"

# The whole suite under Wine, the installer's end-to-end test among it.
test-windows: windows
	cd $(WIN_BUILD) && ctest --no-tests=error --output-on-failure -j $(JOBS)

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD)
