# make run: build and open the window on the shipped base. make test: build and run every test.
# make install (PREFIX=/usr/local, DESTDIR to stage), make package (a .deb in build-package/),
# make screenshot (docs/window.png and docs/popup.png). make bench: a Release build of the
# benchmarks, their table printed and put in docs/performance.md. Each first installs the Debian
# packages that are missing.

# The program's build, for make run and make install; the tests' build, with its own options, so
# that neither undoes the other; the package's, as Debian builds its own.
BUILD ?= build
TEST_BUILD ?= build-tests
PACKAGE_BUILD ?= build-package
PREFIX ?= /usr/local
# What building and running the program need; Qt's SVG support draws the window's icon, and the
# X protocol's header tells the program when its window is destroyed from outside.
RUN_PACKAGES := cmake ninja-build g++ qt6-base-dev libxcb1-dev fonts-liberation2 \
	qt6-translations-l10n libqt6svg6
# What the Debian package and the pictures need.
PACKAGE_PACKAGES := dpkg-dev file
SCREENSHOT_PACKAGES := xvfb xauth
# What only the tests need; they also make the package, check it with lintian, launch the
# installed entry through GLib and run the program under Xvfb.
TEST_PACKAGES := libgtest-dev libgmock-dev libbenchmark-dev xdotool libxcb1-dev pkgconf \
	libxcb-xtest0-dev desktop-file-utils appstream man-db lintian x11-utils libglib2.0-bin \
	python3-pyatspi at-spi2-core dbus $(PACKAGE_PACKAGES) $(SCREENSHOT_PACKAGES)

# make test also runs the whole suite built with ASan and UBSan, then each fuzz target for a short
# while; make fuzz runs the fuzz targets for FUZZ_SECONDS each, on FUZZ_JOBS cores. Both are
# built by clang, in folders of their own.
SANITIZER_PACKAGES := clang-14 libclang-rt-14-dev
TEST_PACKAGES += $(SANITIZER_PACKAGES)
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 600
FUZZ_JOBS ?= 1
FUZZ_TARGETS := loader scan criteria
# Any report ends the process that meets it with a failure; the suppressions are false alarms.
SANITIZER_ENV := ASAN_OPTIONS=halt_on_error=1:detect_leaks=1 \
	UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:suppressions=$(CURDIR)/tests/sanitizers/ubsan.supp \
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitizers/lsan.supp

.PHONY: run test build build-tests bench install package screenshot packages run-packages \
	test-packages install-missing clean sanitized-test fuzz-targets short-fuzz fuzz

# BUILD may be relative to this folder or absolute.
run: build
	cd "$(BUILD)" && program="$$PWD/app/maladies" && cd "$(CURDIR)/data" && "$$program"

test: build-tests
	ctest --test-dir "$(TEST_BUILD)" --output-on-failure -j$$(nproc)
	@$(MAKE) --no-print-directory sanitized-test short-fuzz

# The launcher names the installed program by its full name: the prefix is chosen here, when
# configuring. The tests are configured only where their packages are sure to be there.
build: run-packages
	cmake -S . -B "$(BUILD)" -G Ninja -DBUILD_TESTING=OFF "-DCMAKE_INSTALL_PREFIX=$(PREFIX)"
	cmake --build "$(BUILD)"

build-tests: packages
	cmake -S . -B "$(TEST_BUILD)" -G Ninja -DBUILD_TESTING=ON
	cmake --build "$(TEST_BUILD)"

# The benchmarks measure a Release build of their own; the start-up figures need an X server.
BENCH_BUILD ?= $(BUILD)/release
bench: packages
	cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON
	cmake --build $(BENCH_BUILD) --target maladies_bench
	xvfb-run -a -s "-screen 0 1280x1024x24" $(BENCH_BUILD)/bench/maladies_bench \
		--table-into=docs/performance.md

install: build
	cmake --install "$(BUILD)" --strip

# A Release build for /usr with Debian's hardening flags, as dpkg-buildflags gives them to every
# package Debian builds (CMake reads no CPPFLAGS: they go with the compiler's flags).
DEB_FLAGS = DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get
package: run-packages
	@$(MAKE) --no-print-directory install-missing LIST="$(PACKAGE_PACKAGES)"
	cmake -S . -B "$(PACKAGE_BUILD)" -G Ninja -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=Release \
		-DCMAKE_INSTALL_PREFIX=/usr \
		"-DCMAKE_CXX_FLAGS=$$($(DEB_FLAGS) CPPFLAGS) $$($(DEB_FLAGS) CXXFLAGS)" \
		"-DCMAKE_EXE_LINKER_FLAGS=$$($(DEB_FLAGS) LDFLAGS)"
	cmake --build "$(PACKAGE_BUILD)"
	cd "$(PACKAGE_BUILD)" && cpack -G DEB

screenshot: build
	@$(MAKE) --no-print-directory install-missing LIST="$(SCREENSHOT_PACKAGES)"
	QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" \
		"$(BUILD)/tools/screenshot" docs/window.png docs/popup.png

sanitized-test: packages
	CC=clang-14 CXX=clang++-14 cmake -S . -B $(ASAN_BUILD) -G Ninja -DBUILD_TESTING=ON \
		-DMALADIES_SANITIZE=ON
	cmake --build $(ASAN_BUILD)
	cd $(ASAN_BUILD) && $(SANITIZER_ENV) ctest --output-on-failure -j$$(nproc)

fuzz-targets: packages
	CC=clang-14 CXX=clang++-14 cmake -S . -B $(FUZZ_BUILD) -G Ninja -DMALADIES_FUZZ=ON
	cmake --build $(FUZZ_BUILD)

short-fuzz: fuzz-targets
	cd $(FUZZ_BUILD) && ctest --output-on-failure -j$$(nproc)

fuzz: fuzz-targets
	for target in $(FUZZ_TARGETS); do \
		tests/fuzz/run.sh $(FUZZ_BUILD)/tests/fuzz/$${target}_fuzz tests/fuzz/corpus/$$target \
			$(FUZZ_BUILD)/tests/fuzz/$$target -max_total_time=$(FUZZ_SECONDS) \
			-fork=$(FUZZ_JOBS) || exit 1; \
	done

packages: run-packages test-packages

run-packages:
	@$(MAKE) --no-print-directory install-missing LIST="$(RUN_PACKAGES)"

test-packages:
	@$(MAKE) --no-print-directory install-missing LIST="$(TEST_PACKAGES)"

install-missing:
	@missing=$$(for p in $(LIST); do \
		dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q '^install ok installed' || echo $$p; \
	done); \
	if [ -n "$$missing" ]; then \
		if [ "$$(id -u)" -eq 0 ]; then \
			apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y $$missing; \
		else \
			echo "Missing packages; install them with:"; \
			echo "  sudo apt-get install -y" $$missing; \
			exit 1; \
		fi; \
	fi

clean:
	rm -rf "$(BUILD)" "$(TEST_BUILD)" "$(PACKAGE_BUILD)" "$(ASAN_BUILD)" "$(FUZZ_BUILD)"
