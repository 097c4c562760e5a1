# make run: build and open the window on the shipped base. make test: build and run every test.
# make install (PREFIX=/usr/local, DESTDIR to stage) and make uninstall (the same PREFIX and
# DESTDIR), make package (the Debian source package and its .deb in build-package/), make screenshot
# (docs/window.png, docs/popup.png, docs/windows.png). make bench: a Release build of the
# benchmarks, their table printed and put in docs/performance.md. Each first installs the Debian
# packages that are missing.

# The program's build, for make run and make install; the tests' build, with its own options, so
# that neither undoes the other; the package's, where dpkg-buildpackage builds it from a copy of
# the sources.
BUILD ?= build
TEST_BUILD ?= build-tests
PACKAGE_BUILD ?= build-package
PREFIX ?= /usr/local
# What building and running the program need; Qt's SVG support draws the window's icon into the
# program when it is built, and the X protocol's header tells the program when its window is
# destroyed from outside.
RUN_PACKAGES := cmake ninja-build g++ qt6-base-dev libxcb1-dev fonts-liberation2 \
	qt6-translations-l10n qt6-svg-dev
# What building the Debian package needs besides its Build-Depends, which debian/control lists.
PACKAGE_PACKAGES := dpkg-dev debhelper git
SCREENSHOT_PACKAGES := xvfb xauth
# What only the tests need; they also make the package, check it with lintian, build it again a
# day later by the clock, launch the installed entry through GLib, run the program under Xvfb,
# read by Orca under a window manager, and read the C library's French messages.
TEST_PACKAGES := libgtest-dev libbenchmark-dev xdotool libxcb1-dev pkgconf \
	libxcb-xtest0-dev desktop-file-utils appstream man-db lintian x11-utils libglib2.0-bin \
	python3-pyatspi at-spi2-core dbus orca openbox faketime libc-l10n $(PACKAGE_PACKAGES) \
	$(SCREENSHOT_PACKAGES)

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

.PHONY: run test build build-tests bench install uninstall package build-depends screenshot \
	packages run-packages test-packages install-missing clean sanitized-test fuzz-targets \
	short-fuzz fuzz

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

# Removes the files that the install from BUILD put, as CMake's manifest of it lists them, then
# each folder of the program's own that this leaves empty, walking up from each file: a folder
# below the prefix with a folder named maladies on its way (share/maladies, share/doc/maladies,
# lib/maladies/modules, lib/maladies). Every other folder stays, empty or not. PREFIX must be the
# one of the install, and DESTDIR too: CMake writes the manifest without it. CMake ends the
# manifest's last line with no line end.
uninstall:
	@manifest="$(BUILD)/install_manifest.txt"; \
	[ -f "$$manifest" ] || { echo "Nothing to uninstall: $(BUILD) holds no install_manifest.txt" >&2; \
		exit 1; }; \
	prefix=$$(sed -n 's/^CMAKE_INSTALL_PREFIX:[A-Z]*=//p' "$(BUILD)/CMakeCache.txt"); \
	[ "$$prefix" = "$(PREFIX)" ] || { echo "$(BUILD) was installed into $$prefix, not $(PREFIX):" \
		"make uninstall PREFIX=$$prefix" >&2; exit 1; }; \
	while IFS= read -r file || [ -n "$$file" ]; do \
		rm -f -- "$(DESTDIR)$$file" || exit 1; \
		folder=$${file%/*}; \
		while case "$${folder#"$$prefix"}/" in "$$folder/") false ;; */maladies/*) true ;; \
			*) false ;; esac; do \
			rmdir -- "$(DESTDIR)$$folder" 2>/dev/null || break; \
			folder=$${folder%/*}; \
		done; \
	done <"$$manifest"; \
	rm -f -- "$$manifest"

# The Debian package, as Debian builds it: dpkg-buildpackage on a copy of the files that git
# tracks, as they stand in the work tree, so that no build folder or stray file gets in. Their
# modes are those git keeps (644, or 755 for a program) and every folder's 755, whatever the work
# tree's modes and the umask, which would get into the source package. The source package (.dsc,
# .tar.xz) and the binary ones (.deb, .changes, .buildinfo) land in PACKAGE_BUILD. The package's
# tests run in its build unless DEB_BUILD_OPTIONS holds nocheck, which also leaves out their
# Build-Depends.
VERSION = $(shell head -n 1 debian/changelog | cut -d ' ' -f 2 | tr -d '()')
NOCHECK = $(if $(filter nocheck,$(DEB_BUILD_OPTIONS)),-Pnocheck)
package:
	@$(MAKE) --no-print-directory install-missing LIST="$(PACKAGE_PACKAGES)"
	@$(MAKE) --no-print-directory build-depends
	rm -rf "$(PACKAGE_BUILD)/maladies-$(VERSION)" "$(PACKAGE_BUILD)"/maladies_$(VERSION)* \
		"$(PACKAGE_BUILD)"/maladies-dbgsym_$(VERSION)*
	git rev-parse --is-inside-work-tree >/dev/null
	mkdir -p "$(PACKAGE_BUILD)/maladies-$(VERSION)"
	git ls-files -z | tar --null -T - -cf - | tar -xmf - -C "$(PACKAGE_BUILD)/maladies-$(VERSION)"
	cd "$(PACKAGE_BUILD)/maladies-$(VERSION)" && find . -type d -exec chmod 755 {} + && \
		find . -type f -exec chmod 644 {} +
	git ls-files -s -z | sed -z -n 's/^100755 [0-9a-f]* [0-9]*\t//p' | \
		(cd "$(PACKAGE_BUILD)/maladies-$(VERSION)" && xargs -0 -r chmod 755)
	cd "$(PACKAGE_BUILD)" && dpkg-source -b "maladies-$(VERSION)"
	cd "$(PACKAGE_BUILD)/maladies-$(VERSION)" && dpkg-buildpackage -us -uc -b $(NOCHECK) -J$$(nproc)

# The Build-Depends of debian/control, without those of the tests under nocheck.
build-depends:
	@if ! dpkg-checkbuilddeps $(NOCHECK) >/dev/null 2>&1; then \
		if [ "$$(id -u)" -eq 0 ]; then \
			apt-get update && DEBIAN_FRONTEND=noninteractive apt-get build-dep -y $(NOCHECK) ./; \
		else \
			echo "Missing Build-Depends; install them with:"; \
			echo "  sudo apt-get build-dep $(NOCHECK) ./"; \
			exit 1; \
		fi; \
	fi

screenshot: build
	@$(MAKE) --no-print-directory install-missing LIST="$(SCREENSHOT_PACKAGES)"
	QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" \
		"$(BUILD)/tools/screenshot" docs/window.png docs/popup.png docs/windows.png \
		data/enr_mal_0.txt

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
