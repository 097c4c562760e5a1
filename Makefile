# make run: build and open the window on the shipped base. make test: build and run every test.
# make bench: a Release build of the benchmarks, their table printed and put in
# docs/performance.md. All first install the Debian packages that are missing.

BUILD ?= build
PACKAGES := cmake ninja-build g++ qt6-base-dev qt6-qpa-plugins libgtest-dev \
	libgmock-dev libbenchmark-dev xvfb xauth xdotool fonts-liberation2 \
	pkgconf libxcb1-dev libxcb-xtest0-dev

.PHONY: run test build bench packages clean

run: build
	cd data && ../$(BUILD)/app/maladies

test: build
	cd $(BUILD) && ctest --output-on-failure -j$$(nproc)

# The benchmarks measure a Release build of their own; the start-up figures need an X server.
BENCH_BUILD ?= $(BUILD)/release
bench: packages
	cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
	cmake --build $(BENCH_BUILD) --target maladies_bench
	xvfb-run -a -s "-screen 0 1280x1024x24" $(BENCH_BUILD)/bench/maladies_bench \
		--table-into=docs/performance.md

build: packages
	cmake -S . -B $(BUILD) -G Ninja
	cmake --build $(BUILD)

packages:
	@missing=$$(for p in $(PACKAGES); do \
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
