# make run: build and open the window on the shipped base. make test: build and run every test.
# make install (PREFIX=/usr/local), make package (a .deb in the build folder), make screenshot
# (docs/window.png and docs/popup.png). make bench: a Release build of the benchmarks, their table
# printed and put in docs/performance.md. Each first installs the Debian packages that are missing.

BUILD ?= build
PREFIX ?= /usr/local
# What building and running the program need.
RUN_PACKAGES := cmake ninja-build g++ qt6-base-dev fonts-liberation2 qt6-translations-l10n
# What the Debian package and the pictures need.
PACKAGE_PACKAGES := dpkg-dev file
SCREENSHOT_PACKAGES := xvfb xauth
# What only the tests need; they also make the package and run the program under Xvfb.
TEST_PACKAGES := libgtest-dev libgmock-dev libbenchmark-dev xdotool libxcb1-dev pkgconf \
	libxcb-xtest0-dev desktop-file-utils appstream man-db libqt6svg6 $(PACKAGE_PACKAGES) \
	$(SCREENSHOT_PACKAGES)

.PHONY: run test build build-tests bench install package screenshot packages run-packages \
	test-packages install-missing clean

run: build
	cd data && ../$(BUILD)/app/maladies

test: build-tests
	cd $(BUILD) && ctest --output-on-failure -j$$(nproc)

# The tests are configured only where their packages are sure to be there.
build: run-packages
	cmake -S . -B $(BUILD) -G Ninja -DBUILD_TESTING=OFF
	cmake --build $(BUILD)

build-tests: packages
	cmake -S . -B $(BUILD) -G Ninja -DBUILD_TESTING=ON
	cmake --build $(BUILD)

# The benchmarks measure a Release build of their own; the start-up figures need an X server.
BENCH_BUILD ?= $(BUILD)/release
bench: packages
	cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON
	cmake --build $(BENCH_BUILD) --target maladies_bench
	xvfb-run -a -s "-screen 0 1280x1024x24" $(BENCH_BUILD)/bench/maladies_bench \
		--table-into=docs/performance.md

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

package: build
	@$(MAKE) --no-print-directory install-missing LIST="$(PACKAGE_PACKAGES)"
	cd $(BUILD) && cpack -G DEB

screenshot: build
	@$(MAKE) --no-print-directory install-missing LIST="$(SCREENSHOT_PACKAGES)"
	QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" \
		$(BUILD)/tools/screenshot docs/window.png docs/popup.png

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
	rm -rf $(BUILD)
