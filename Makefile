# make run: build and open the window on the shipped base. make test: build and run every test.
# Both first install the Debian packages that are missing.

BUILD ?= build
PACKAGES := cmake ninja-build g++ qt6-base-dev qt6-qpa-plugins libgtest-dev \
	libgmock-dev libbenchmark-dev xvfb xauth xdotool fonts-liberation2

.PHONY: run test build packages clean

run: build
	cd data && ../$(BUILD)/app/maladies

test: build
	cd $(BUILD) && ctest --output-on-failure -j$$(nproc)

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
