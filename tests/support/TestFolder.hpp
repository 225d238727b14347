#pragma once

#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace gridmere::testsupport {

// A folder of its own for one test: CTest runs tests in parallel processes, and a folder
// shared between them would let one test read another's files. Removed afterwards.
class TestFolder {
public:
    explicit TestFolder(const std::string& name) {
        static int serial = 0;
        path_ = std::filesystem::temp_directory_path() /
                (name + "-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
        std::filesystem::create_directories(path_, ec);
    }
    ~TestFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

} // namespace gridmere::testsupport
