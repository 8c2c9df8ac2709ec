// FileParameter: one file for a multipart upload (the form part "file"): its bytes, and the part's file name
// and media type when given. Not bound to JSON. Read-only after construction; the stream is read by the
// upload on whichever thread sends it, so hand it over and leave it alone.
#pragma once

#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace Tavrisk {

class FileParameter {
public:
    explicit FileParameter(std::shared_ptr<std::istream> data) : data_(std::move(data)) {}
    FileParameter(std::shared_ptr<std::istream> data, std::optional<std::string> fileName)
        : data_(std::move(data)), fileName_(std::move(fileName)) {}
    FileParameter(std::shared_ptr<std::istream> data, std::optional<std::string> fileName,
                  std::optional<std::string> contentType)
        : data_(std::move(data)), fileName_(std::move(fileName)), contentType_(std::move(contentType)) {}

    // The file content.
    const std::shared_ptr<std::istream>& Data() const { return data_; }
    // File name of the part; empty when not given (the upload then names it "file").
    const std::optional<std::string>& FileName() const { return fileName_; }
    // Media type of the part; empty when not given.
    const std::optional<std::string>& ContentType() const { return contentType_; }

private:
    std::shared_ptr<std::istream> data_;
    std::optional<std::string> fileName_;
    std::optional<std::string> contentType_;
};

}  // namespace Tavrisk
