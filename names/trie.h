// Trie<T>: a character trie whose marked nodes end words and hold their data.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "base/non_copyable.h"

namespace tarvic
{

template <typename T> class Trie : public NonCopyable
{
public:
    explicit Trie(bool mark = false) : mark(mark)
    {
    }
    virtual ~Trie() = default;

    // Stores the word ending in a marked node that holds `value`; a word
    // stored before keeps its node and gets the new data. The empty word sets
    // this node's data and marks nothing.
    void addWord(const std::string& word, const T& value)
    {
        Trie* node = this;
        for (size_t i = 0; i < word.size(); i++)
        {
            bool last = i + 1 == word.size();
            std::unique_ptr<Trie>& child = node->children[word[i]];
            if (!child)
                child.reset(new Trie(last));
            else if (last)
                child->mark = true;
            node = child.get();
        }
        node->data = value;
    }

    // The node reached by following the word's characters from this node;
    // this node for the empty word, null when a character has no child.
    const Trie* getNode(const std::string& word) const
    {
        const Trie* node = this;
        for (size_t i = 0; i < word.size() && node != nullptr; i++)
            node = node->getChild(word[i]);
        return node;
    }

    const Trie* getChild(char c) const
    {
        auto it = children.find(c);
        return it == children.end() ? nullptr : it->second.get();
    }

    bool isWord(const std::string& word) const
    {
        if (word.empty())
            return false;
        const Trie* node = getNode(word);
        return node != nullptr && node->mark;
    }

    const T& getData() const
    {
        return data;
    }
    bool isMark() const
    {
        return mark;
    }

    T data;
    std::map<char, std::unique_ptr<Trie>> children;
    bool mark;
};

} // namespace tarvic
